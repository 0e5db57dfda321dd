#include "view/background_reformats.h"

#include <QMetaObject>

namespace vel {

bool BackgroundReformats::start(size_t source) {
    builder_.cancel();
    if (source >= list_.size() || list_[source].reformatted || hasReformats(list_, source)) return false;
    return builder_.start(list_[source], 0, [this] {
        QMetaObject::invokeMethod(
            &receiver_, [this] { deliver(builder_.take()); }, Qt::QueuedConnection);
    });
}

// The source is found again by its UID: the list may have been re-sorted or grown meanwhile.
void BackgroundReformats::deliver(std::optional<BuiltReformats> built) {
    if (!built) return;
    for (size_t s = 0; s < list_.size(); ++s) {
        const Series& series = list_[s];
        if (!series.reformatted && !series.images.empty() &&
            series.images.front().seriesUid == built->pair.sourceUid) {
            arrived_(s, std::move(built->pair));
            return;
        }
    }
}

} // namespace vel
