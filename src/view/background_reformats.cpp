/*
 * Runs one reformat build at a time and passes its result, matched to its series by id, to the
 * callback on the user-interface thread.
 */
#include "view/background_reformats.h"

#include <QMetaObject>

namespace vel {

bool BackgroundReformats::start(size_t source) {
    builder_.cancel();
    if (source >= list_.size() || list_[source].reformatted || list_[source].id == 0 ||
        hasReformats(list_, source))
        return false;
    return builder_.start(list_[source], list_[source].id, [this] {
        // The worker's signal is queued onto receiver_'s thread, so take runs there rather than on
        // the worker.
        QMetaObject::invokeMethod(
            &receiver_, [this] { deliver(builder_.take()); }, Qt::QueuedConnection);
    });
}

void BackgroundReformats::deliver(std::optional<BuiltReformats> built) {
    if (!built) return;
    const int32_t source = seriesIndexOf(list_, uint32_t(built->tag));
    if (source >= 0) arrived_(size_t(source), std::move(built->pair));
}

} // namespace vel
