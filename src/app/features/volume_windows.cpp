/*
 * Implements the volume session that the MPR and 3D windows report to. It picks the series the
 * volume features use and builds the volume with the active pane's display window. It describes
 * the active pane's slice for slice requests and passes mask changes on to the viewport and every
 * open volume window. Its destructor waits for 3D builds before deleting the windows it holds.
 */
#include "app/features/volume_windows.h"

#include "app/features/feature_context.h"
#include "app/features/feature_window.h"
#include "load/text_table.h"
#include "view/panes.h"
#include "view/viewport.h"

namespace vel {

VolumeWindows& volumeWindows(FeatureContext& ctx) {
    return ctx.held.one<VolumeWindows>(ctx.state, ctx.window);
}

VolumeWindows::~VolumeWindows() {
    // Waits first so no 3D build is still running when its window is deleted below; a QPointer to
    // a window already gone yields null, and deleting null does nothing.
    waitForVrBuilds();
    delete mpr.data();
    delete vr.data();
    delete embeddedVr.data();
}

int32_t VolumeWindows::volumeSeriesIndex() const {
    return volumeSeries(state_.viewer.view, state_.viewer.series);
}

const Series* VolumeWindows::sourceSeries() const {
    return seriesOfVolume(state_.viewer.series, state_.volume.volume);
}

bool VolumeWindows::prepareVolume(QWidget* owner) {
    if (!owner) owner = &window_.widget();
    const int32_t s = volumeSeriesIndex();
    // A negative index means no series makes a volume, so the user is warned and nothing is built.
    if (s < 0) {
        prompts().message(owner, WindowPrompts::Icon::warning, QStringLiteral("VELDOR MPR"),
                          QString::fromUtf8(lookupText("mprNoVol")));
        return false;
    }
    // The active pane's own window when it has one, else the shared one.
    const ViewState& vs = state_.viewer.view;
    const PaneView pane = paneViewOf(vs, vs.activePane);
    // A pane width of 0 or less means the pane has no window of its own; e.g. pane ww 0 with
    // shared wc 40, ww 400 builds at centre 40, width 400.
    const float centre = pane.ww > 0 ? pane.wc : vs.wc, width = pane.ww > 0 ? pane.ww : vs.ww;
    return prepareVolumeFor(state_.volume, prompts(), owner, state_.viewer.series[size_t(s)], centre, width);
}

SliceRequest VolumeWindows::activeSlice() const {
    const ViewState& vs = state_.viewer.view;
    const SeriesList& list = state_.viewer.series;
    SliceRequest r;
    const int32_t s = paneSeriesIndex(vs, list, vs.activePane);
    if (s < 0) return r;
    r.series = &list[size_t(s)];
    r.seriesIndex = s;
    const int32_t source = seriesIndexOf(list, r.series->sourceId);
    // The source is set only when the series' sourceId names a series in the list.
    if (source >= 0) r.source = &list[size_t(source)];
    r.image = effectiveFrame(vs, list, vs.activePane);
    const WindowValues w = effectiveWindow(vs, vs.activePane);
    r.centre = w.center;
    r.width = w.width;
    return r;
}

void VolumeWindows::openPaths(const std::vector<std::filesystem::path>& paths) {
    // After the drop event that brought them has returned: the load replaces what the window shows.
    QMetaObject::invokeMethod(
        &window_.widget(), [w = &window_, paths] { w->loadPaths(paths); }, Qt::QueuedConnection);
}

void VolumeWindows::maskChanged() {
    window_.repaintViewport();
    if (mpr) mpr->update();
    for (VrWindow* w : {vr.data(), embeddedVr.data()})
        if (w) w->update();
}

void VolumeWindows::waitForVrBuilds() {
    if (vr) vr->waitForBuild();
    if (embeddedVr) embeddedVr->waitForBuild();
}

} // namespace vel
