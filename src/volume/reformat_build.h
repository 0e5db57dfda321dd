#pragma once
// The reformats of a series built on a worker thread, so that a load shows its first image at
// once and the coronal and sagittal series follow when they are ready. The owner's thread starts,
// takes and cancels; the worker reads only the source's pixel bytes and says when it is done.

#include "volume/reformat_series.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

namespace vel {

struct BuiltReformats {
    uint64_t tag = 0; // what the owner called the source when it started the build
    ReformatPair pair;
};

class ReformatBuilder {
  public:
    // Called on the worker thread once a result waits; it should only post a call to the owner's
    // thread, which then takes the result.
    using Ready = std::function<void()>;

    ReformatBuilder() = default;
    ReformatBuilder(const ReformatBuilder&) = delete;
    ReformatBuilder& operator=(const ReformatBuilder&) = delete;
    ~ReformatBuilder() { cancel(); }

    // Cancels any build under way and starts one for `source`. False, and nothing started, when the
    // series cannot have reformats (not a 16-bit greyscale volume of two or more slices with an
    // extent). The source's images must stay alive and unchanged until the build is taken or
    // cancelled: cancel before the series list drops them.
    bool start(const Series& source, uint64_t tag, Ready ready);

    // The finished build, once; nothing while it runs, after a cancel, or when it failed.
    std::optional<BuiltReformats> take();

    // Waits for the build under way and hands it over (for a command that needs the reformats now).
    std::optional<BuiltReformats> wait();

    // Stops the build and drops its result. On return the source's pixels are no longer read and
    // `ready` is not called again.
    void cancel();

    // A build was started and has been neither taken nor cancelled.
    bool pending() const { return worker_.joinable(); }
    uint64_t tag() const { return tag_; }

  private:
    std::optional<BuiltReformats> collect();

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::optional<ReformatPair> result_; // written by the worker before done_, read after the join
    uint64_t tag_ = 0;
};

} // namespace vel
