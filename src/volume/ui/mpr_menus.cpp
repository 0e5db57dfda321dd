/*
 * Builds the MPR window's toolbar table and the drop-down menus of its slots. Each menu item is a
 * row looked up by identifier in the window's command table, which supplies its text, check mark
 * and action. toolbarMenu picks a layout by slot id: fixed lists for the menu and export slots,
 * and helper builders for the presets, the measuring tools and the mask tools. Slots without a
 * drop-down get an empty menu.
 */
#include "volume/ui/mpr_menus.h"

#include "ui/toolbar_icons.h"
#include "ui/window_presets.h"
#include "volume/mpr_measure.h"

namespace vel::mpr {
namespace {

Menu windowMenu(const CommandTable& t) {
    Menu out;
    // One item per window preset, in preset order, so item kPresetFirst + i selects preset i.
    for (int i = 0; i < kPresetCount; ++i) out.push_back(rowItem(t, kPresetFirst + i));
    return out;
}

Menu measureMenu(const CommandTable& t) {
    Menu out;
    // Tool items follow MprTool order; the separator and the "off" item close the list.
    for (int i = 0; i < kMprToolCount; ++i) out.push_back(rowItem(t, kToolFirst + i));
    out.push_back(menuSeparator());
    out.push_back(rowItem(t, kMeasureOff));
    return out;
}

Menu segmentMenu(const CommandTable& t) {
    // "B" and "E" are shortcut texts shown beside the items; the keys themselves are handled by
    // the window's keyPressEvent.
    Menu out = {rowItem(t, kBrush, "B"), rowItem(t, kEraser, "E"), menuSeparator()};
    // Four radius items, one for each entry of kRadii.
    for (int i = 0; i < 4; ++i) out.push_back(rowItem(t, kRadiusFirst + i));
    out.push_back(menuSeparator());
    for (int id : {kFillSoft, kFillBone, kFillWindow, kClear}) out.push_back(rowItem(t, id));
    out.push_back(rowItem(t, kUndo, "Ctrl+Z"));
    out.push_back(menuSeparator());
    out.push_back(rowItem(t, kRegionStl));
    out.push_back(menuSeparator());
    out.push_back(rowItem(t, kLoadNifti));
    out.push_back(rowItem(t, kSaveNifti));
    return out;
}

} // namespace

// The static table is built on the first call and shared after that. Only the screen slot sets the
// last field, right-aligned; the empty entry sits between the print and window slots.
const std::vector<ToolbarButton>& toolbarButtons() {
    // id, label key, tooltip key, menu only, arrow, tool, icon, right-aligned
    static const std::vector<ToolbarButton> table = {
        {kMenuButton, "tbMenu", "exitApp", true, false, false, iconMenu},
        {kExportButton, "stlGo", "tbMprExportTip", true, false, false, iconExport},
        {kPrintButton, "tbPrint", "tbPrint", false, false, false, iconPrint},
        {},
        {kWindowButton, "window", "tbMprWindowTip", true, false, false, iconWindow},
        {kMeasureButton, "tbMeasure", "tbMprMeasureTip", true, false, false, iconMeasure},
        {kSegmentButton, "tbSegment", "tbSegmentTip", true, false, false, iconEraser},
        {kScreenButton, "tbScreen", "fullscreen2", false, false, false, iconScreen, true},
    };
    return table;
}

Menu toolbarMenu(const CommandTable& t, int buttonId) {
    switch (buttonId) {
    case kMenuButton:
        return {rowItem(t, kExit)};
    case kExportButton:
        return {rowItem(t, kExportPng), rowItem(t, kCopy), menuSeparator(), rowItem(t, kExportStl)};
    case kWindowButton:
        return windowMenu(t);
    case kMeasureButton:
        return measureMenu(t);
    case kSegmentButton:
        return segmentMenu(t);
    // The print and screen slots act directly and have no drop-down.
    default:
        return {};
    }
}

} // namespace vel::mpr
