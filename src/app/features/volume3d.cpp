// The 3D window on the volume series, with the CFD viewer's toolbar slot. One 3D window at a time:
// while the four-pane view's embedded one is up, the command brings that one forward.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/features/volume_windows.h"
#include "load/text_table.h"
#include "ui/command_rows.h"
#include "view/viewer.h"
#include "volume/ui/cfd_viewer.h"

namespace vel {

namespace {

// The series whose mask the region follows when the volume holds one, else the volume series.
const Series* seriesFor3d(const VolumeWindows& vw) {
    if (const Series* built = vw.sourceSeries()) return built;
    const int32_t s = vw.volumeSeriesIndex();
    return s < 0 ? nullptr : &vw.seriesList()[size_t(s)];
}

void open3d(FeatureWindow& w, VolumeWindows& vw) {
    if (vw.embeddedVr) {
        vw.embeddedVr->setFocus();
        return;
    }
    const Series* series = seriesFor3d(vw);
    if (!series) {
        w.showWarning("VELDOR VR", lookupText("mprNoVol"));
        return;
    }
    openVrWindow(vw.vr, vw.vrSettings, vw, *series, true, [](VrWindow& window) {
        attachCfdViewer(window);
        returnMemoryWhenGone(window);
    });
    paintVolumeWindowsInTheme(vw);
}

} // namespace

void registerVolume3dFeature(FeatureContext& ctx) {
    FeatureWindow& w = ctx.window;
    VolumeWindows& vw = volumeWindows(ctx);
    w.viewer().beforePixelsGo.push_back([&vw] { vw.waitForVrBuilds(); });
    ctx.commands.add(buttonRow(cmd::kVr, [&w, &vw] { open3d(w, vw); }));
}

} // namespace vel
