// The 3D window on the active series, with the CFD viewer's toolbar slot.

#include "app/features/features.h"
#include "app/features/row_helpers.h"
#include "app/features/volume_windows.h"
#include "app/features/vr_toolbar.h"
#include "app/main_window.h"
#include "volume/ui/cfd_viewer.h"

namespace vel {

void registerVolume3dFeature(FeatureContext& ctx) {
    MainWindow& w = ctx.window;
    VolumeWindows& vw = ctx.featureState<VolumeWindows>();
    w.viewer().beforePixelsGo.push_back([&vw] { vw.waitForVrBuilds(); });
    ctx.commands.add(buttonRow(cmd::kVr, [&w, &vw] {
        const Viewer& v = w.viewer();
        const int32_t s = paneSeriesIndex(v.view, v.series, v.view.activePane);
        if (s < 0) return;
        openVrWindow(vw.vr, vw.vrSettings, nullptr, vw.prompts, v.series[size_t(s)], true,
                     [](VrWindow& window) {
                         window.setToolbar(makeVrToolbar(window));
                         attachCfdViewer(window);
                         returnMemoryWhenGone(window);
                     });
        paintVolumeWindowsInTheme(vw);
    }));
}

} // namespace vel
