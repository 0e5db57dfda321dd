// Case order and smart fill: the mask submenu's maskOrder and maskSmart open the order dialog
// (src/net/ui/order_dialog.*) on the volume session. Nothing is built before the dialog: the order
// sends the volume's series with its mask as they are; smart fill builds the volume of the volume
// series when Send is pressed. A mask that smart fill brings back replaces the mask; the contour
// view comes on and the status line counts it.

#include "app/commands.h"
#include "app/context_menu.h"
#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/features/pacs.h"
#include "app/features/volume_windows.h"
#include "net/ui/order_dialog.h"
#include "ui/command_rows.h"

namespace vel {

namespace {

void openSmartFill(FeatureWindow& w, VolumeWindows& vw) {
    const std::string status = order::openSmartFillDialog(&w.widget(), themePacsColours(), vw);
    if (status.empty()) return;
    setStatusText(w, status);
    w.refreshShell();
}

} // namespace

void registerCaseOrderFeature(FeatureContext& ctx) {
    FeatureWindow& w = ctx.window;
    VolumeWindows& vw = volumeWindows(ctx);
    ctx.commands.add(row(ctx::kMaskOrder, "maskOrder",
                         [&w, &vw] { order::openOrderDialog(&w.widget(), themePacsColours(), vw); }));
    ctx.commands.add(row(ctx::kMaskSmart, "maskSmart", [&w, &vw] { openSmartFill(w, vw); }));
}

} // namespace vel
