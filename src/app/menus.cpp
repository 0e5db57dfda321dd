/*
 * Builds the popup menus for the toolbar buttons and the tool groups from a command table, and
 * runs the item picked in them. Entries made through rowItem come from the table's rows, while
 * menuUnavailable entries are made from an id and looked-up text without the table. toolbarMenu
 * and toolMenu pick a builder by button or group. runMenu shows the result through the shell's
 * popupMenu and runs the chosen command only when its item is found and enabled. An empty menu is
 * never shown.
 */
#include "app/menus.h"

#include "load/text_table.h"
#include "ui/theme.h"
#include "ui/window_presets.h"

namespace vel {

namespace {

// At most ten recent entries are offered in the Open menu.
constexpr int kRecentMax = 10;

std::string text(const char* key) { return lookupText(key); }

// One theme item per theme, taken from consecutive command ids starting at kThemeFirst.
Menu mainMenu(const CommandTable& t) {
    Menu themes;
    for (int i = 0; i < kThemeCount; ++i) themes.push_back(rowItem(t, cmd::kThemeFirst + i));
    return {menuUnavailable(cmd::kImportDb, text("importDb")), menuSubmenu(text("theme"), std::move(themes)),
            rowItem(t, cmd::kExit)};
}

Menu openMenu(const CommandTable& t) {
    Menu m = {menuUnavailable(cmd::kNewWindow, text("mNewWin"), "Ctrl+N"),
              menuUnavailable(cmd::kDuplicateWindow, text("mDupWin"), "Ctrl+Shift+N"),
              menuSeparator(),
              rowItem(t, cmd::kOpenFolder, "Ctrl+Shift+O"),
              rowItem(t, cmd::kOpenFiles, "Ctrl+O"),
              rowItem(t, cmd::kOpenZip),
              rowItem(t, cmd::kOpenCd)};
    Menu recent;
    // The recent list stops at the first missing or disabled row. With rows 0–2 enabled and row 3
    // disabled, only three entries appear even if row 4 is enabled.
    for (int k = 0; k < kRecentMax; ++k) {
        const CommandRow* row = t.find(cmd::kRecentFirst + k);
        if (!row || !row->isEnabled()) break;
        recent.push_back(rowItem(t, cmd::kRecentFirst + k));
    }
    // The separator is added only when at least one recent entry follows it.
    if (!recent.empty()) m.push_back(menuSeparator());
    m.insert(m.end(), recent.begin(), recent.end());
    return m;
}

Menu layoutMenu(const CommandTable& t) {
    // The first four entries are the layouts with consecutive ids from kLayoutFirst. The two
    // unavailable entries below carry id 0, the value runMenu treats as no choice.
    return {rowItem(t, cmd::kLayoutFirst),
            rowItem(t, cmd::kLayoutFirst + 1),
            rowItem(t, cmd::kLayoutFirst + 2),
            rowItem(t, cmd::kLayoutFirst + 3),
            menuSeparator(),
            menuUnavailable(0, text("multiSeries"), "F4"),
            menuUnavailable(0, text("splitSeries")),
            menuSeparator(),
            rowItem(t, cmd::kClosePane),
            rowItem(t, cmd::kCloseAllPanes),
            menuSeparator(),
            rowItem(t, cmd::kSeriesPanel),
            rowItem(t, cmd::kToolbar, "Ctrl+Alt+F3"),
            menuSeparator(),
            rowItem(t, cmd::kScreen, "F"),
            rowItem(t, cmd::kDistractionFree, "Shift+Alt+Enter")};
}

Menu syncMenu(const CommandTable& t) {
    return {rowItem(t, cmd::kSyncSeries, "F5"), menuSeparator(), rowItem(t, cmd::kSyncPos),
            rowItem(t, cmd::kSyncZoom), rowItem(t, cmd::kSyncWl)};
}

Menu annotationsMenu(const CommandTable& t) {
    return {rowItem(t, cmd::kShowAnnotations, "F12"),
            menuSeparator(),
            rowItem(t, cmd::kCrossRef, "X"),
            rowItem(t, cmd::kHidePatient),
            rowItem(t, cmd::kHideMeasurements),
            rowItem(t, cmd::kHideOverlay),
            menuSeparator(),
            rowItem(t, cmd::kShowTags)};
}

Menu framesMenu(const CommandTable& t) {
    Menu sort = {rowItem(t, cmd::kSortByInstance),
                 rowItem(t, cmd::kSortByPosition),
                 rowItem(t, cmd::kSortByTime),
                 rowItem(t, cmd::kSortByFile),
                 menuSeparator(),
                 rowItem(t, cmd::kSortAscending)};
    return {menuSubmenu(text("sortHdr"), std::move(sort)),
            menuSeparator(),
            rowItem(t, cmd::kPrevImage, "Up"),
            rowItem(t, cmd::kNextImage, "Down"),
            rowItem(t, cmd::kPageUp, "Page Up"),
            rowItem(t, cmd::kPageDown, "Page Down"),
            rowItem(t, cmd::kPrevSeries, "Left"),
            rowItem(t, cmd::kNextSeries, "Right"),
            rowItem(t, cmd::kFirstImage, "Home"),
            rowItem(t, cmd::kLastImage, "End")};
}

Menu windowMenu(const CommandTable& t) {
    // Presets are listed in a hand-set order, not by id. After the first and full dynamic, the
    // list uses offsets 4, 2, 3 and 1 from kPresetFirst, mixed with the angio and chest entries.
    return {rowItem(t, cmd::kPresetFirst),
            rowItem(t, cmd::kFullDynamic),
            menuSeparator(),
            rowItem(t, cmd::kPresetFirst + 4),
            rowItem(t, cmd::kAngio),
            rowItem(t, cmd::kPresetFirst + 2),
            rowItem(t, cmd::kPresetFirst + 3),
            rowItem(t, cmd::kChest),
            rowItem(t, cmd::kPresetFirst + 1),
            menuSeparator(),
            rowItem(t, cmd::kNegative, "F11"),
            rowItem(t, cmd::kCustomWindow, "Ctrl+F11")};
}

Menu zoomMenu(const CommandTable& t) {
    return {rowItem(t, cmd::kZoomFit, "Ctrl+0"),
            rowItem(t, cmd::kZoom100),
            rowItem(t, cmd::kZoom200),
            rowItem(t, cmd::kZoom400),
            rowItem(t, cmd::kZoom800),
            menuSeparator(),
            rowItem(t, cmd::kZoomIn),
            rowItem(t, cmd::kZoomOut)};
}

Menu measureMenu(const CommandTable& t) {
    return {rowItem(t, cmd::kToolLength, "L"),    rowItem(t, cmd::kToolEllipse, "E"),
            rowItem(t, cmd::kToolRect, "U"),      rowItem(t, cmd::kToolAngle, "A"),
            rowItem(t, cmd::kToolCobb, "C"),      rowItem(t, cmd::kToolArrow, "Y"),
            rowItem(t, cmd::kToolFreehand, "P"),  menuSeparator(),
            rowItem(t, cmd::kToolPoly, "G"),      rowItem(t, cmd::kToolOpenPoly, "O"),
            rowItem(t, cmd::kToolDeviation, "D"), rowItem(t, cmd::kToolCursor3d, "Q")};
}

Menu rotateMenu(const CommandTable& t) {
    return {rowItem(t, cmd::kRotateRight), rowItem(t, cmd::kRotateLeft), menuSeparator(),
            rowItem(t, cmd::kFlipH),       rowItem(t, cmd::kFlipV),      menuSeparator(),
            rowItem(t, cmd::kResetAll)};
}

// "1 Axial — single view" and its two reformats, then the MPR window.
Menu mprMenu(const CommandTable& t) {
    // Each plane entry gets its text replaced by the number, the plane's label, a dash and the
    // single-window label, e.g. "1 " + axial label + " — " + single-window label. The number is
    // also passed to rowItem as its third argument.
    const auto plane = [&t](int id, const char* number, const char* key) {
        MenuItem item = rowItem(t, id, number);
        item.text = std::string(number) + " " + lookupText(key) + " — " + lookupText("singleWin");
        return item;
    };
    // The fourth entry is the three-plane MPR window, its text rebuilt as "4 MPR — " followed by
    // the three-planes label.
    MenuItem windows = rowItem(t, cmd::kMprThreePlanes, "4");
    windows.text = std::string("4 MPR — ") + lookupText("mpr3Planes");
    return {plane(cmd::kAcquired, "1", "mprAxi"), plane(cmd::kSagittal, "2", "mprSag"),
            plane(cmd::kCoronal, "3", "mprCor"), windows};
}

Menu helpMenu(const CommandTable& t) {
    Menu languages;
    // One language item per language, from consecutive ids starting at kLanguageFirst.
    for (int i = 0; i < kLanguageCount; ++i) languages.push_back(rowItem(t, cmd::kLanguageFirst + i));
    return {rowItem(t, cmd::kHelpWindow, "F1"),
            menuSeparator(),
            menuSubmenu(text("pickLang"), std::move(languages)),
            menuUnavailable(cmd::kConfigureKeys, text("cfgKeys")),
            menuUnavailable(cmd::kConfigureToolbar, text("cfgTb")),
            menuSeparator(),
            menuUnavailable(cmd::kUpdates, text("updates")),
            menuSeparator(),
            rowItem(t, cmd::kAbout)};
}

} // namespace

// A button with no menu of its own gives an empty menu, which runMenu then skips without showing
// anything.
Menu toolbarMenu(const CommandTable& t, int buttonId) {
    switch (buttonId) {
    case cmd::kMenu:
        return mainMenu(t);
    case cmd::kOpen:
        return openMenu(t);
    case cmd::kPacs:
        return {rowItem(t, cmd::kPacs, "Ctrl+F"), menuSeparator(),
                menuUnavailable(cmd::kAcceptSent, text("acceptSent"))};
    case cmd::kExport:
        return {rowItem(t, cmd::kExport, "Ctrl+E"),   rowItem(t, cmd::kExportJpeg),
                rowItem(t, cmd::kAnonymize),          menuSeparator(),
                rowItem(t, cmd::kCopyView, "Ctrl+C"), rowItem(t, cmd::kCopyAll, "Shift+C")};
    case cmd::kPrint:
        return {rowItem(t, cmd::kPrintView, "Ctrl+P"), rowItem(t, cmd::kPrintAll, "Ctrl+Shift+P")};
    case cmd::kLayout:
        return layoutMenu(t);
    case cmd::kSync:
        return syncMenu(t);
    case cmd::kAnnotations:
        return annotationsMenu(t);
    case cmd::kFrames:
        return framesMenu(t);
    case cmd::kWindow:
        return windowMenu(t);
    case cmd::kZoom:
        return zoomMenu(t);
    case cmd::kMeasure:
        return measureMenu(t);
    case cmd::kRotate:
        return rotateMenu(t);
    case cmd::kMpr:
        return mprMenu(t);
    case cmd::kHelp:
        return helpMenu(t);
    default:
        return {};
    }
}

void runMenu(const Dispatcher& d, const Menu& menu, ScreenPoint at) {
    // Nothing is shown for an empty menu. A choice of 0, a result that matches no item, or a
    // disabled item runs no command.
    if (menu.empty()) return;
    const int chosen = d.shell.popupMenu(menu, at);
    const MenuItem* item = findMenuItem(menu, chosen);
    if (chosen != 0 && item && item->enabled) runCommand(d, chosen);
}

void showMenu(const Dispatcher& d, int buttonId, ScreenPoint at) {
    runMenu(d, toolbarMenu(d.table, buttonId), at);
}

// Tool items are offsets from ctx::kToolFirst: 0–3 browse, and 4–12 measure, followed by the
// eraser. The presets group holds one item per preset from ctx::kPresetFirst. An unknown group
// gives an empty menu.
Menu toolMenu(const CommandTable& t, int group) {
    const auto tool = [&t](int n) { return rowItem(t, ctx::kToolFirst + n); };
    switch (group) {
    case kToolMenuBrowse:
        return {tool(0), tool(1), tool(2), tool(3)};
    case kToolMenuMeasure:
        return {tool(4), tool(5),  tool(6),  tool(7),  tool(8),
                tool(9), tool(10), tool(11), tool(12), rowItem(t, ctx::kEraser)};
    case kToolMenuPresets: {
        Menu m;
        for (int i = 0; i < kPresetCount; ++i) m.push_back(rowItem(t, ctx::kPresetFirst + i));
        return m;
    }
    default:
        return {};
    }
}

void showToolMenu(const Dispatcher& d, int group, ScreenPoint at) {
    runMenu(d, toolMenu(d.table, group), at);
}

} // namespace vel
