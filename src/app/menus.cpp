#include "app/menus.h"

#include "app/commands.h"
#include "app/theme.h"
#include "load/text_table.h"
#include "view/window_presets.h"

#include <algorithm>

namespace vel {

namespace {

// Tool-menu items: 100 + tool, the eraser as 300, the presets as 220 + index.
constexpr int kToolItemFirst = 100;
constexpr int kEraserItem = 300;
constexpr int kEraserTool = 13;
constexpr int kPresetItemFirst = 220;

std::string text(const char* key) { return lookupText(key); }

MenuItem command(int id, const char* key, const char* shortcut = "", bool checked = false) {
    return menuCommand(id, text(key), shortcut, checked);
}

Menu mainMenu() {
    Menu themes;
    for (int t = 0; t < kThemeCount; ++t)
        themes.push_back(menuCommand(cmd::kThemeFirst + t, themeAt(t).name, {}, t == currentThemeIndex()));
    return {menuUnavailable(cmd::kImportDb, text("importDb")), menuSubmenu(text("theme"), std::move(themes)),
            command(cmd::kExit, "exitApp")};
}

Menu openMenu(CommandHost& h) {
    Menu m = {menuUnavailable(cmd::kNewWindow, text("mNewWin"), "Ctrl+N"),
              menuUnavailable(cmd::kDuplicateWindow, text("mDupWin"), "Ctrl+Shift+N"),
              menuSeparator(),
              command(cmd::kOpenFolder, "openFolderDcm", "Ctrl+Shift+O"),
              command(cmd::kOpenFiles, "openFileDcm", "Ctrl+O"),
              command(cmd::kOpenZip, "openZip"),
              command(cmd::kOpenCd, "openCd")};
    const int recent = std::min(h.recentCount(), 10);
    if (recent > 0) m.push_back(menuSeparator());
    for (int k = 0; k < recent; ++k) m.push_back(menuCommand(cmd::kRecentFirst + k, h.recentLabel(k)));
    return m;
}

Menu layoutMenu(CommandHost& h) {
    const int layout = h.layout();
    return {command(cmd::kLayoutFirst, "win1", "", layout == 0),
            command(cmd::kLayoutFirst + 1, "win2", "", layout == 1),
            command(cmd::kLayoutFirst + 2, "win4", "", layout == 2),
            command(cmd::kLayoutFirst + 3, "win6", "", layout == 3),
            menuSeparator(),
            menuUnavailable(0, text("multiSeries"), "F4"),
            menuUnavailable(0, text("splitSeries")),
            menuSeparator(),
            command(cmd::kClosePane, "closePanel"),
            command(cmd::kCloseAllPanes, "closeAllPanels"),
            menuSeparator(),
            command(cmd::kSeriesPanel, "sidePanel", "", h.viewFlag(ViewFlag::seriesPanel)),
            command(cmd::kToolbar, "toolbarLbl", "Ctrl+Alt+F3", h.viewFlag(ViewFlag::toolbar)),
            menuSeparator(),
            command(cmd::kScreen, "fullscreen2", "F"),
            command(cmd::kDistractionFree, "distract", "Shift+Alt+Enter")};
}

Menu syncMenu(CommandHost& h) {
    const unsigned s = h.syncFlags();
    return {command(cmd::kSyncSeries, "syncSeries", "F5", s == 7), menuSeparator(),
            command(cmd::kSyncPos, "syncPos", "", (s & 1) != 0),
            command(cmd::kSyncZoom, "syncZoom", "", (s & 2) != 0),
            command(cmd::kSyncWl, "syncWl", "", (s & 4) != 0)};
}

Menu annotationsMenu(CommandHost& h) {
    return {command(cmd::kShowAnnotations, "annotLbl", "F12", h.viewFlag(ViewFlag::annotations)),
            menuSeparator(),
            command(cmd::kCrossRef, "crossRef", "X", h.viewFlag(ViewFlag::crossReference)),
            command(cmd::kHidePatient, "hidePatient", "", h.viewFlag(ViewFlag::anonymised)),
            command(cmd::kHideMeasurements, "hideMeasLbl", "", h.viewFlag(ViewFlag::measurementsHidden)),
            command(cmd::kHideOverlay, "hideOverlay", "", !h.viewFlag(ViewFlag::cornerTexts)),
            menuSeparator(),
            command(cmd::kShowTags, "showTags")};
}

Menu framesMenu(CommandHost& h) {
    const int mode = h.sortMode();
    Menu sort = {command(cmd::kSortByInstance, "sortByInst", "", mode == 0),
                 command(cmd::kSortByPosition, "sortByPos", "", mode == 1),
                 command(cmd::kSortByTime, "sortByTime", "", mode == 2),
                 command(cmd::kSortByFile, "sortByFile", "", mode == 3),
                 menuSeparator(),
                 command(cmd::kSortAscending, "sortAsc", "", h.viewFlag(ViewFlag::sortAscending))};
    return {
        menuSubmenu(text("sortHdr"), std::move(sort)),    menuSeparator(),
        command(cmd::kPrevImage, "prevIm", "Up"),         command(cmd::kNextImage, "nextIm", "Down"),
        command(cmd::kPageUp, "prevIm", "Page Up"),       command(cmd::kPageDown, "nextIm", "Page Down"),
        command(cmd::kPrevSeries, "prevSeries", "Left"),  command(cmd::kNextSeries, "nextSeries", "Right"),
        command(cmd::kFirstImage, "firstSeries", "Home"), command(cmd::kLastImage, "lastSeries", "End")};
}

Menu windowMenu(CommandHost& h) {
    const int p = h.activePreset();
    return {command(cmd::kPresetFirst, "wDefault", "", p == 0),
            command(cmd::kFullDynamic, "wFullDyn"),
            menuSeparator(),
            command(cmd::kPresetFirst + 4, "wAbd", "", p == 4),
            command(cmd::kAngio, "wAngio"),
            command(cmd::kPresetFirst + 2, "wBone", "", p == 2),
            command(cmd::kPresetFirst + 3, "wBrain", "", p == 3),
            command(cmd::kChest, "wChest"),
            command(cmd::kPresetFirst + 1, "wLung", "", p == 1),
            menuSeparator(),
            command(cmd::kNegative, "negative", "F11"),
            command(cmd::kCustomWindow, "wCustom", "Ctrl+F11")};
}

Menu zoomMenu() {
    return {command(cmd::kZoomFit, "zoomFit", "Ctrl+0"),
            menuCommand(cmd::kZoom100, "100%"),
            menuCommand(cmd::kZoom200, "200%"),
            menuCommand(cmd::kZoom400, "400%"),
            menuCommand(cmd::kZoom800, "800%"),
            menuSeparator(),
            command(cmd::kZoomIn, "zoomIn"),
            command(cmd::kZoomOut, "zoomOut")};
}

Menu measureMenu(CommandHost& h) {
    const int tool = h.tool();
    return {command(cmd::kToolLength, "tLength", "L", tool == 4),
            command(cmd::kToolEllipse, "tEllipse", "E", tool == 7),
            command(cmd::kToolRect, "tRect", "U", tool == 8),
            command(cmd::kToolAngle, "tAngle", "A", tool == 5),
            command(cmd::kToolCobb, "tCobb", "C", tool == 6),
            command(cmd::kToolArrow, "tArrow", "Y", tool == 9),
            command(cmd::kToolFreehand, "tFreehand", "P", tool == 11),
            menuSeparator(),
            command(cmd::kToolPoly, "mPoly", "G", tool == 14),
            command(cmd::kToolOpenPoly, "mOpoly", "O", tool == 15),
            command(cmd::kToolDeviation, "mDev", "D", tool == 16),
            command(cmd::kToolCursor3d, "mCurs3d", "Q", tool == 17)};
}

Menu rotateMenu() {
    return {command(cmd::kRotateRight, "rotr"), command(cmd::kRotateLeft, "rotl"), menuSeparator(),
            command(cmd::kFlipH, "flipH"),      command(cmd::kFlipV, "flipV"),     menuSeparator(),
            command(cmd::kResetAll, "kReset")};
}

// "1 Axial — single view" and its two reformats, then the MPR window.
Menu mprMenu() {
    const auto plane = [](int id, const char* number, const char* key) {
        return menuCommand(id, std::string(number) + " " + lookupText(key) + " — " + lookupText("singleWin"),
                           number);
    };
    return {plane(cmd::kAcquired, "1", "mprAxi"), plane(cmd::kSagittal, "2", "mprSag"),
            plane(cmd::kCoronal, "3", "mprCor"),
            menuCommand(cmd::kMprThreePlanes, "4 MPR — три проекции", "4")};
}

Menu helpMenu() {
    Menu languages;
    for (int i = 0; i < kLanguageCount; ++i)
        languages.push_back(
            menuCommand(cmd::kLanguageFirst + i, languageCodes()[size_t(i)], {}, i == language()));
    return {command(cmd::kHelpWindow, "helpOnline", "F1"),
            menuSeparator(),
            menuSubmenu(text("pickLang"), std::move(languages)),
            menuUnavailable(cmd::kConfigureKeys, text("cfgKeys")),
            menuUnavailable(cmd::kConfigureToolbar, text("cfgTb")),
            menuSeparator(),
            menuUnavailable(cmd::kUpdates, text("updates")),
            menuSeparator(),
            command(cmd::kAbout, "about")};
}

} // namespace

Menu toolbarMenu(CommandHost& host, int buttonId) {
    switch (buttonId) {
    case cmd::kMenu:
        return mainMenu();
    case cmd::kOpen:
        return openMenu(host);
    case cmd::kPacs:
        return {command(cmd::kPacs, "pacsSearch", "Ctrl+F"), menuSeparator(),
                menuUnavailable(cmd::kAcceptSent, text("acceptSent"))};
    case cmd::kExport:
        return {command(cmd::kExport, "exportLbl", "Ctrl+E"),  command(cmd::kExportJpeg, "exportJpeg"),
                command(cmd::kAnonymize, "anonymize"),         menuSeparator(),
                command(cmd::kCopyView, "copyClip", "Ctrl+C"), command(cmd::kCopyAll, "copyAll", "Shift+C")};
    case cmd::kPrint:
        return {command(cmd::kPrintView, "printLbl", "Ctrl+P"),
                command(cmd::kPrintAll, "printAll", "Ctrl+Shift+P")};
    case cmd::kLayout:
        return layoutMenu(host);
    case cmd::kSync:
        return syncMenu(host);
    case cmd::kAnnotations:
        return annotationsMenu(host);
    case cmd::kFrames:
        return framesMenu(host);
    case cmd::kWindow:
        return windowMenu(host);
    case cmd::kZoom:
        return zoomMenu();
    case cmd::kMeasure:
        return measureMenu(host);
    case cmd::kRotate:
        return rotateMenu();
    case cmd::kMpr:
        return mprMenu();
    case cmd::kHelp:
        return helpMenu();
    default:
        return {};
    }
}

void showMenu(CommandHost& host, int buttonId, ScreenPoint at) {
    const Menu menu = toolbarMenu(host, buttonId);
    if (menu.empty()) return;
    const int chosen = host.popupMenu(menu, at);
    const MenuItem* item = findMenuItem(menu, chosen);
    if (chosen != 0 && item && item->enabled) runCommand(host, chosen);
}

Menu toolMenu(CommandHost& host, int group) {
    const int tool = host.tool();
    const auto toolItem = [&](int t, const char* key) {
        return command(kToolItemFirst + t, key, "", tool == t);
    };
    switch (group) {
    case kToolMenuBrowse:
        return {toolItem(0, "tBrowse"), toolItem(1, "tWL"), toolItem(2, "tZoom"), toolItem(3, "tPan")};
    case kToolMenuMeasure:
        return {toolItem(4, "tLength"), toolItem(5, "tAngle"),
                toolItem(6, "tCobb"),   toolItem(7, "tEllipse"),
                toolItem(8, "tRect"),   toolItem(9, "tArrow"),
                toolItem(10, "tProbe"), toolItem(11, "tFreehand"),
                toolItem(12, "tText"),  command(kEraserItem, "erase", "", tool == kEraserTool)};
    case kToolMenuPresets: {
        Menu m;
        const int preset = host.activePreset();
        for (int i = 0; i < kPresetCount; ++i)
            m.push_back(command(kPresetItemFirst + i, kWindowPresets[i].nameKey, "", preset == i));
        return m;
    }
    default:
        return {};
    }
}

void runToolMenuItem(CommandHost& host, int item) {
    if (item >= kToolItemFirst && item < kToolItemFirst + kToolCount) {
        host.setTool(item - kToolItemFirst);
    } else if (item == kEraserItem) {
        host.setTool(kEraserTool);
    } else if (item >= kPresetItemFirst && item < kPresetItemFirst + kPresetCount) {
        host.setWindow(kWindowPresets[item - kPresetItemFirst].center,
                       kWindowPresets[item - kPresetItemFirst].width);
    } else {
        return;
    }
    host.refresh();
}

void showToolMenu(CommandHost& host, int group, ScreenPoint at) {
    const Menu menu = toolMenu(host, group);
    if (menu.empty()) return;
    if (const int chosen = host.popupMenu(menu, at); chosen != 0 && findMenuItem(menu, chosen))
        runToolMenuItem(host, chosen);
}

} // namespace vel
