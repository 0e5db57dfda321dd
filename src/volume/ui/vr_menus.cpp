/*
 * Builds the 3D window's toolbar slot list and, for each slot, its drop-down menu from the
 * caller's command table. Each item is a table row found by a base identifier plus an offset,
 * sometimes with a shortcut text. toolbarMenu is the one dispatcher: it picks the builder for a
 * button identifier and returns an empty menu for slots without one. The slot list is built once,
 * on the first call, and handed out by reference after that.
 */
#include "volume/ui/vr_menus.h"

#include "load/text_table.h"
#include "ui/toolbar_icons.h"
#include "volume/transfer_function.h"
#include "volume/vr_camera.h"
#include "volume/vr_render.h"

namespace vel::vr {
namespace {

// Rows first...last inclusive, each at kPresetFirst + i; for example (3, 9) gives rows 723...729.
Menu presetItems(const CommandTable& t, int first, int last) {
    Menu out;
    for (int i = first; i <= last; ++i) out.push_back(rowItem(t, kPresetFirst + i));
    return out;
}

Menu settingsMenu(const CommandTable& t) {
    Menu region, iso;
    // The region submenu has one row per region mode, starting at 744. The isosurface submenu
    // always has three rows, starting at 748.
    for (int m = 0; m < kRegionModes; ++m) region.push_back(rowItem(t, kRegionFirst + m));
    for (int i = 0; i < 3; ++i) iso.push_back(rowItem(t, kIsoFirst + i));
    return {rowItem(t, kGpu),
            rowItem(t, kQuality),
            rowItem(t, kSliceOn, "V"),
            rowItem(t, kRegionLabel),
            menuSubmenu(lookupText("vrRegion"), std::move(region)),
            rowItem(t, kIsoLabel),
            menuSubmenu(lookupText("vrIsoSurface"), std::move(iso))};
}

Menu snapshotsMenu(const CommandTable& t) {
    return {rowItem(t, kSnapTake, "K"),       rowItem(t, kSnapNext, "]"),
            rowItem(t, kSnapPrevious, "["),   menuSeparator(),
            rowItem(t, kSnapLoad, "Ctrl+F3"), rowItem(t, kSnapSave, "Shift+F3")};
}

} // namespace

// The list is a function-local static, built on the first call and then shared. Its order is the
// toolbar's order, and only the screen slot sets the last, right-aligned flag.
const std::vector<ToolbarButton>& toolbarButtons() {
    // id, label key, tooltip key, menu only, arrow, tool, icon, right-aligned
    static const std::vector<ToolbarButton> all = {
        {kViewsButton, "tbViews", "tbViewsTip", true, false, false, icon3d},
        {kSaveButton, "vrSnapSave", "tbVrSaveTip", false, true, false, iconExport},
        {kPrintButton, "tbPrint", "tbPrint", false, false, false, iconPrint},
        {},
        {kOverlayButton, "annotLbl", "tbAnnotTip", false, false, false, iconAnnotations},
        {},
        {kRotateButton, "tbVrRotate", "tbVrRotateTip", false, false, true, iconRotate},
        {kPanButton, "tbVrPan", "tbVrPanTip", false, false, true, iconPan},
        {kZoomButton, "tZoom", "tZoom", false, false, true, iconZoom},
        {kMeasureButton, "tbVrMeasure", "tbVrMeasureTip", false, false, true, iconMeasure},
        {},
        {kWindowButton, "window", "tWL", true, false, false, iconWindow},
        {kPresetsButton, "tbPresets", "tbPresetsTip", true, false, false, iconLayout},
        {kSettingsButton, "tbSettings", "tbSettingsTip", true, false, false, iconMenu},
        {},
        {kSnapshotsButton, "tbSnapshots", "tbSnapshotsTip", false, true, false, iconFrames},
        {},
        {kOrbitButton, "tbOrbit", "tbOrbitTip", false, false, false, iconCine},
        {kCfdButton, "tbViz", "tbVizTip", false, false, false, iconFusion},
        {kScreenButton, "tbScreen", "tbScreenTip", false, false, false, iconScreen, true},
    };
    return all;
}

Menu toolbarMenu(const CommandTable& t, int buttonId) {
    switch (buttonId) {
    case kViewsButton: {
        Menu out;
        // Six shortcut texts indexed by view, so the loop below needs kStandardViewCount to be at
        // most six.
        static const char* const kKeys[] = {"1", "2", "3", "4", "5", "6"};
        for (int v = 0; v < kStandardViewCount; ++v) out.push_back(rowItem(t, kViewFirst + v, kKeys[v]));
        return out;
    }
    case kSaveButton:
        return {rowItem(t, kSavePng)};
    case kWindowButton: {
        // The window menu is a separator followed by presets 3...9.
        Menu out = presetItems(t, 3, 9);
        out.insert(out.begin(), menuSeparator());
        return out;
    }
    case kPresetsButton:
        // Every preset, 0...kRenderPresetCount - 1, at rows 720 onward.
        return presetItems(t, 0, kRenderPresetCount - 1);
    case kSettingsButton:
        return settingsMenu(t);
    case kSnapshotsButton:
        return snapshotsMenu(t);
    default:
        return {};
    }
}

} // namespace vel::vr
