/*
 * Builds the viewport's context menu from rows of the command table and shows it at a screen point
 * through the dispatcher. Consecutive identifiers (image operations, presets, layouts, themes,
 * languages, derived series) become items through rangeItems. Tools and mask items follow the
 * fixed orders of their arrays. showContextMenu rebuilds the whole menu from the dispatcher's
 * table on each call.
 */
#include "app/context_menu.h"

#include "app/menus.h"
#include "load/text_table.h"
#include "ui/theme.h"
#include "ui/window_presets.h"
#include "view/measure_record.h"
#include "view/panes.h"

namespace vel {

namespace {

// The twelve tools of the menu, in its order.
constexpr MeasureTool kMenuTools[] = {toolBrowse, toolWindowLevel, toolZoom,  toolPan,
                                      toolLength, toolEllipse,     toolRect,  toolAngle,
                                      toolCobb,   toolProbe,       toolArrow, toolFreehand};
// The mask submenu's order is edit mode, eraser, the four brush radii, fill, clear, undo, load,
// save, the views, smart fill and order, which is not the identifiers' numeric order.
constexpr int kMaskItems[] = {ctx::kMaskPaint,
                              ctx::kMaskErase,
                              ctx::kMaskRadiusFirst,
                              ctx::kMaskRadiusFirst + 1,
                              ctx::kMaskRadiusFirst + 2,
                              ctx::kMaskRadiusFirst + 3,
                              ctx::kMaskFill,
                              ctx::kMaskClear,
                              ctx::kMaskUndo,
                              ctx::kMaskLoad,
                              ctx::kMaskSave,
                              ctx::kMaskOverlay,
                              ctx::kMaskBinary,
                              ctx::kMaskSmart,
                              ctx::kMaskOrder};

// Makes one item per consecutive identifier; for example, first 240 with count 4 gives items 240
// to 243, and a count of zero gives an empty menu.
Menu rangeItems(const CommandTable& t, int first, int count) {
    Menu m;
    for (int i = 0; i < count; ++i) m.push_back(rowItem(t, first + i));
    return m;
}

Menu toolsSubmenu(const CommandTable& t) {
    Menu m;
    // Each tool's row has the identifier ctx::kToolFirst plus the tool's value.
    for (int tool : kMenuTools) m.push_back(rowItem(t, ctx::kToolFirst + tool));
    return m;
}

// The theme names without a mark: the toolbar's menu is where the theme in force shows.
Menu themeSubmenu(const CommandTable& t) {
    Menu m = rangeItems(t, cmd::kThemeFirst, kThemeCount);
    for (MenuItem& item : m) item.checked = false;
    return m;
}

Menu maskSubmenu(const CommandTable& t) {
    Menu m;
    for (int id : kMaskItems) m.push_back(rowItem(t, id));
    return m;
}

} // namespace

Menu contextMenu(const CommandTable& t) {
    // Six image operations sit at 200 to 205, and three derived items sit at 260 to 262 (DSA,
    // fusion, curve).
    return {menuSubmenu(lookupText("toolsAria"), toolsSubmenu(t)),
            menuSubmenu(lookupText("image"), rangeItems(t, ctx::kImageFirst, 6)),
            menuSubmenu(lookupText("window"), rangeItems(t, ctx::kPresetFirst, kPresetCount)),
            menuSubmenu(lookupText("layout"), rangeItems(t, ctx::kLayoutFirst, kLayoutCount)),
            menuSubmenu(lookupText("theme"), themeSubmenu(t)),
            menuSubmenu(lookupText("maskMenu"), maskSubmenu(t)),
            rowItem(t, ctx::kCine),
            menuSubmenu(lookupText("langMenu"), rangeItems(t, cmd::kLanguageFirst, kLanguageCount)),
            menuSubmenu(lookupText("derived"), rangeItems(t, ctx::kDsa, 3))};
}

void showContextMenu(const Dispatcher& d, ScreenPoint at) { runMenu(d, contextMenu(d.table), at); }

} // namespace vel
