#include "volume/ui/volume_host.h"

#include "load/text_table.h"
#include "volume/volume_build.h"

#include <QLocale>

#include <cstdio>

namespace vel {
namespace {

// The mask was painted on a series other than this one (same grid or not).
bool maskOfAnotherSeries(const VolumeState& state, const Series& series) {
    if (state.mask.count == 0 || !maskIsBound(state.mask, state.volume)) return false;
    return series.images.empty() || state.volume.seriesUid != series.images.front().seriesUid;
}

bool userDropsMask(const VolumeState& state, WindowPrompts& prompts, QWidget* owner) {
    const std::string count = QLocale().toString(qlonglong(state.mask.count)).toStdString();
    char text[512];
    std::snprintf(text, sizeof text, lookupText("maskDiscardAsk"), count.c_str());
    return prompts.confirm(owner, QStringLiteral("VELDOR"), QString::fromUtf8(text));
}

} // namespace

const Series* seriesOfVolume(const SeriesList& list, const Volume& volume) {
    if (volume.seriesUid.empty()) return nullptr;
    for (const Series& s : list)
        if (!s.reformatted && !s.images.empty() && s.images.front().seriesUid == volume.seriesUid &&
            int64_t(s.images.size()) == volume.sizeZ)
            return &s;
    return nullptr;
}

bool volumeHolds(const Volume& volume, const Series& series) {
    if (series.images.empty() || !volume.borrowsPixels()) return false;
    const DicomImage& first = series.images.front();
    if (volume.sizeX != int64_t(first.columns) || volume.sizeY != int64_t(first.rows) ||
        volume.sizeZ != int64_t(series.images.size()) || volume.seriesUid != first.seriesUid)
        return false;
    // Read in place from these very buffers, not from a series of the same name loaded earlier.
    const auto* slice = reinterpret_cast<const uint8_t*>(volume.voxels.front());
    for (const DicomImage& im : series.images)
        if (slice >= im.pixels.data() && slice < im.pixels.data() + im.pixels.size()) return true;
    return false;
}

bool prepareVolumeFor(VolumeState& state, WindowPrompts& prompts, QWidget* owner, const Series& series,
                      float windowCenter, float windowWidth, const BuildFailureBox& failure) {
    if (volumeHolds(state.volume, series)) return true;
    const bool dropMask = maskOfAnotherSeries(state, series);
    if (dropMask && !userDropsMask(state, prompts, owner)) return false;
    std::string message;
    if (!buildVolume(state.volume, state.mask, state.mprView, series, windowCenter, windowWidth, message)) {
        const QString reason =
            message.empty() ? QString::fromUtf8(lookupText("mprNoVol")) : QString::fromStdString(message);
        prompts.message(owner, WindowPrompts::Icon::warning, failure.title,
                        failure.text.isEmpty() ? reason : failure.text);
        return false;
    }
    // A mask of the same grid stays bound by its sizes; the user chose to let it go.
    if (dropMask) clearMask(state.mask);
    // Earlier states belong to the grid just replaced.
    state.maskHistory.clear();
    return true;
}

} // namespace vel
