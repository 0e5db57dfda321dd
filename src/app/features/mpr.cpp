// Multiplanar reconstruction: the reformats a load builds in the background, the MPR button's menu,
// the acquired, sagittal and coronal planes in the active pane (keys 1–3), the MPR window (key 4)
// and the four-pane reformat view with the embedded 3D view over its fourth pane.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/features/volume_windows.h"
#include "app/menus.h"
#include "ui/command_rows.h"
#include "view/reformat_panes.h"
#include "view/series_changes.h"
#include "view/pane_geometry.h"
#include "view/viewer.h"
#include "view/viewport.h"
#include "volume/ui/cfd_viewer.h"

namespace vel {

namespace {

// The coronal and sagittal series of the volume series, made when missing and put in free panes.
void makeReformats(FeatureWindow& w, int32_t source) {
    Viewer& v = w.viewer();
    const std::vector<size_t> added = appendReformats(v, source, &w.viewport());
    placeReformats(v.view, v.series, source, added);
}

void showPlane(FeatureWindow& w, ReformatPlane plane) {
    Viewer& v = w.viewer();
    const int32_t source = volumeSeries(v.view, v.series);
    if (source < 0) return;
    // Taken before placing new reformats moves the frame and the plane replaces the active pane's image.
    const std::optional<CellPoint> at = viewedPoint(v.view, v.series, v.cursor3d, source);
    makeReformats(w, source);
    showReformatPlane(v.view, v.series, source, plane, at);
    w.refreshShell();
}

void openMpr(VolumeWindows& vw) {
    openMprWindow(vw.mpr, vw, [](MprWindow& mpr) { returnMemoryWhenGone(mpr); });
    paintVolumeWindowsInTheme(vw);
}

// The four-pane view, or back from it when the embedded 3D view is up. The embedded view is the
// process's one 3D window: a top-level one closes first.
void toggleReformatGrid(FeatureWindow& w, VolumeWindows& vw) {
    if (vw.embeddedVr) {
        delete vw.embeddedVr.data();
        w.refreshShell();
        return;
    }
    Viewer& v = w.viewer();
    const int32_t source = vw.volumeSeriesIndex();
    if (source < 0) return;
    makeReformats(w, source);
    if (!arrangeReformatGrid(v.view, v.series, source)) return;
    delete vw.vr.data();
    embedVrWindow(vw.embeddedVr, w.viewport().widget(), vw.embeddedVrSettings, vw, v.series[size_t(source)],
                  true, [](VrWindow& vr) {
                      attachCfdViewer(vr);
                      returnMemoryWhenGone(vr);
                  });
    paintVolumeWindowsInTheme(vw);
    w.refreshShell();
}

// Keeps the embedded 3D view over pane 4 of the four-pane view; gone with any other layout.
void placeEmbeddedVr(FeatureWindow& w, VolumeWindows& vw) {
    if (!vw.embeddedVr) return;
    if (w.viewer().view.layout != kReformatGridLayout) {
        delete vw.embeddedVr.data();
        return;
    }
    const QWidget* vp = w.viewport().widget();
    const Rect r = paneRect(kReformatGridLayout, vp->width(), vp->height(), kReformatGrid3dPane);
    vw.embeddedVr->setGeometry(r.left, r.top, r.width(), r.height());
}

// While the window lives, a load's reformats are built in the background and join the list and the
// series panel when ready. Closing the window stops the build before anything it uses goes.
struct BackgroundReformatsInstalled {
    Viewer* viewer = nullptr;
    ~BackgroundReformatsInstalled() {
        if (viewer) viewer->reformatBuild.reset();
    }
};

void installBackgroundReformats(FeatureContext& ctx) {
    FeatureWindow& w = ctx.window;
    Viewer& v = ctx.state.viewer;
    v.reformatBuild =
        std::make_unique<BackgroundReformats>(v.series, [&w, &v](size_t source, ReformatPair pair) {
            if (!appendBuiltReformats(v, source, std::move(pair), &w.viewport()).empty()) w.refreshShell();
        });
    ctx.featureState<BackgroundReformatsInstalled>().viewer = &v;
}

// The editing volume reads the series' pixels in place. Before they go, an open MPR window keeps
// showing its volume from a copy; otherwise the values are dropped as closing the window drops them
// (the sizes stay, so the mask stays bound, and the next use rebuilds them).
void unhookVolumeFromPixels(VolumeWindows& vw) {
    Volume& volume = vw.volumeState().volume;
    if (!volume.borrowsPixels()) return;
    if (vw.mpr)
        ownVoxels(volume);
    else
        releaseVoxels(volume);
}

} // namespace

void registerMprFeature(FeatureContext& ctx) {
    installBackgroundReformats(ctx);
    CommandTable& t = ctx.commands;
    FeatureWindow& w = ctx.window;
    VolumeWindows& vw = volumeWindows(ctx);
    w.viewer().beforePixelsGo.push_back([&vw] { unhookVolumeFromPixels(vw); });
    t.add(row(cmd::kMpr, {}, [&w] { showMenu(w.dispatcher(), cmd::kMpr, w.buttonMenuPoint(cmd::kMpr)); }));
    for (int id : {cmd::kMprWindow, cmd::kMprThreePlanes}) t.add(row(id, {}, [&vw] { openMpr(vw); }));
    const std::pair<int, ReformatPlane> planes[] = {{cmd::kCoronal, ReformatPlane::coronal},
                                                    {cmd::kSagittal, ReformatPlane::sagittal},
                                                    {cmd::kAcquired, ReformatPlane::acquired}};
    for (const auto& [id, plane] : planes) t.add(row(id, {}, [&w, plane] { showPlane(w, plane); }));
    t.add(row(cmd::kMprGrid, {}, [&w, &vw] { toggleReformatGrid(w, vw); }));
    w.followLayout([&w, &vw] { placeEmbeddedVr(w, vw); });
    // Every volume window follows the theme, the 3D feature's too: they share VolumeWindows.
    QObject::connect(&themeNotifier(), &ThemeNotifier::applied, &w.widget(),
                     [&vw] { paintVolumeWindowsInTheme(vw); });
}

} // namespace vel
