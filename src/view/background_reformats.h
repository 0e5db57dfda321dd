#pragma once
// The coronal and sagittal reformats of a loaded series, built off the user-interface thread and
// handed over on it when they are ready: the first image shows at once and nothing waits for them.
// User-interface thread only, apart from the worker inside.

#include "volume/reformat_build.h"

#include <QObject>

#include <functional>

namespace vel {

class BackgroundReformats {
  public:
    // Receives a finished pair and the index of its source in the list (found by its id, wherever a
    // re-sort moved it), on the user-interface thread.
    using Arrived = std::function<void(size_t source, ReformatPair pair)>;

    BackgroundReformats(const SeriesList& list, Arrived arrived)
        : list_(list), arrived_(std::move(arrived)) {}
    BackgroundReformats(const BackgroundReformats&) = delete;
    BackgroundReformats& operator=(const BackgroundReformats&) = delete;

    // Starts building the reformats of list[source] (dropping any build under way) unless it has
    // both already or no id. False when nothing was started.
    bool start(size_t source);

    // Drops the build under way; call it before the list drops or replaces its series.
    void cancel() { builder_.cancel(); }

    // For a command that needs the reformats now: waits for the build under way and hands it over.
    void finish() { deliver(builder_.wait()); }

    bool building() const { return builder_.pending(); }

  private:
    void deliver(std::optional<BuiltReformats> built);

    const SeriesList& list_;
    Arrived arrived_;
    QObject receiver_;        // the worker's "ready" is a queued call to it, dropped with it
    ReformatBuilder builder_; // destroyed first: joins the worker before anything it uses goes
};

} // namespace vel
