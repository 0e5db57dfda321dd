// Case order and smart fill: the mask submenu's maskOrder and maskSmart open the order dialog
// (src/net/ui/order_dialog.*) on the volume of the active series and its mask. A mask that smart fill
// brings back replaces the mask; the contour view comes on and the status line counts it.

#include "app/commands.h"
#include "app/context_menu.h"
#include "app/features/features.h"
#include "app/features/pacs.h"
#include "app/features/row_helpers.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"
#include "net/ui/order_dialog.h"
#include "view/panes.h"
#include "volume/ui/mask_editing.h"

namespace vel {

namespace {

// The volume of the active series with its mask, built when needed; false after the "NIfTI" warning.
bool volumeOfActiveSeries(MainWindow& w, VolumeWindows& vw) {
    const Viewer& v = w.viewer();
    MaskCommandContext mc{
        vw.volume, vw.prompts, &w, v.series, paneSeriesIndex(v.view, v.series, v.view.activePane),
        v.view.wc, v.view.ww,  {}};
    return ensureMaskVolume(mc);
}

void openOrder(MainWindow& w, VolumeWindows& vw) {
    if (volumeOfActiveSeries(w, vw))
        order::openOrderDialog(&w, themePacsColours(), w.viewer().series, vw.volume);
}

void openSmartFill(MainWindow& w, VolumeWindows& vw) {
    if (!volumeOfActiveSeries(w, vw)) return;
    const std::string status =
        order::openSmartFillDialog(&w, themePacsColours(), w.viewer().series, vw.volume);
    if (status.empty()) return;
    setStatusText(w, status);
    if (vw.mpr) vw.mpr->update();
    w.refreshShell();
}

} // namespace

void registerCaseOrderFeature(FeatureContext& ctx) {
    MainWindow& w = ctx.window;
    VolumeWindows& vw = ctx.featureState<VolumeWindows>();
    ctx.commands.add(row(ctx::kMaskOrder, "maskOrder", [&w, &vw] { openOrder(w, vw); }));
    ctx.commands.add(row(ctx::kMaskSmart, "maskSmart", [&w, &vw] { openSmartFill(w, vw); }));
}

} // namespace vel
