/*
 * Turns a command identifier into calls on a CommandHost. runCommand tries the toolbar and file
 * table first, then the view table. Only when neither claims the identifier does it check the
 * indexed ranges: languages, layouts, presets, tools, themes and recent files. Afterwards, toolbar
 * buttons listed by reportsPress put a localised "pressed" text in the status line, and the host
 * is refreshed for every identifier. Status text is cut to a fixed number of UTF-8 characters,
 * never in the middle of one.
 */
#include "app/commands.h"

#include "app/menus.h"
#include "app/settings.h"
#include "app/theme.h"
#include "app/toolbar_buttons.h"
#include "load/text_table.h"
#include "view/window_presets.h"

#include <cstdio>

namespace vel {

namespace {

// The status line holds at most 159 characters.
constexpr size_t kStatusLimit = 159;

// Reads the host's current value and writes its inverse, so the host stays the only holder of the
// state.
void toggle(CommandHost& h, ViewFlag f) { h.setViewFlag(f, !h.viewFlag(f)); }

void applyWindow(CommandHost& h, const WindowPreset& w) { h.setWindow(w.center, w.width); }

// The mode is set first so that resortSeries sorts by the new mode.
void sortBy(CommandHost& h, int mode) {
    h.setSortMode(mode);
    h.resortSeries();
}

// Toolbar buttons whose command ends with "Pressed: <label>" in the status line.
bool reportsPress(int id) {
    switch (id) {
    case cmd::kOpen:
    case cmd::kLink:
    case cmd::kPacs:
    case cmd::kExport:
    case cmd::kPrint:
    case cmd::kAnnotations:
    case cmd::kWindow:
    case cmd::kPan:
    case cmd::kZoom:
    case cmd::kMeasure:
    case cmd::kRotate:
    case cmd::kCine:
    case cmd::kVr:
    case cmd::kScreen:
    case cmd::kCrosshair:
        return true;
    default:
        return false;
    }
}

// Current tool set by the measurement-tool commands 41651–41661.
int toolOfCommand(int id) {
    // Indexed by the offset from kToolLength; runRangeCommand checks the inclusive range
    // kToolLength…kToolCursor3d before calling, which matches the 11 entries. For example,
    // kToolLength + 3 selects 14.
    static constexpr int kTools[] = {4, 7, 8, 14, 15, 5, 6, 16, 9, 11, 17};
    return kTools[id - cmd::kToolLength];
}

// Toolbar buttons, navigation and view commands 410xx and 416xx.
bool runButtonCommand(CommandHost& h, int id) {
    switch (id) {
    case cmd::kOpen:
        h.openFiles();
        return true;
    case cmd::kLink:
        h.openLink();
        return true;
    case cmd::kPacs:
        h.openPacs();
        return true;
    case cmd::kExport:
        h.exportImage(0, false);
        return true;
    case cmd::kPrint:
        h.print(false);
        return true;
    case cmd::kSync:
        // Any sync bit on turns all of them off; none on turns on all three (1 | 2 | 4 = 7). Flags
        // 1 therefore become 0 here, while kSyncSeries below would make them 7.
        h.setSyncFlags(h.syncFlags() ? 0 : 7);
        return true;
    case cmd::kAnnotations:
        toggle(h, ViewFlag::cornerTexts);
        return true;
    case cmd::kWindow:
        h.setTool(1);
        return true;
    case cmd::kPan:
        h.setTool(3);
        return true;
    case cmd::kZoom:
        h.setTool(2);
        return true;
    case cmd::kMeasure:
        h.setTool(4);
        return true;
    case cmd::kRotate:
        h.imageOp(2);
        return true;
    case cmd::kCine:
        h.toggleCine();
        return true;
    case cmd::kMpr:
        // This button opens a menu at its own bottom-left corner instead of acting directly; the
        // menu's choice is handled there.
        showMenu(h, cmd::kMpr, h.buttonMenuPoint(cmd::kMpr));
        return true;
    case cmd::kVr:
        h.open3d();
        return true;
    case cmd::kFusion:
    case cmd::kSubtraction:
        setStatusText(h, lookupText("stNotAvail"));
        return true;
    case cmd::kScreen:
        h.toggleFullscreen();
        return true;
    case cmd::kDisc:
    case cmd::kOpenCd:
        h.openDisc();
        return true;
    case cmd::kCrosshair:
    case cmd::kCrossRef:
        toggle(h, ViewFlag::crossReference);
        return true;
    case cmd::kExit:
        h.quit();
        return true;
    case cmd::kOpenFiles:
    case cmd::kOpenZip:
        h.openFiles();
        return true;
    case cmd::kOpenFolder:
        h.openFolder();
        return true;
    case cmd::kNewWindow:
        h.newWindow(0);
        return true;
    case cmd::kDuplicateWindow:
        h.newWindow(1);
        return true;
    case cmd::kExportJpeg:
        h.exportImage(1, false);
        return true;
    case cmd::kAnonymize:
    case cmd::kHidePatient:
        toggle(h, ViewFlag::anonymised);
        return true;
    case cmd::kCopyAll:
        h.copyAll();
        return true;
    case cmd::kPrintView:
        h.print(false);
        return true;
    case cmd::kPrintAll:
        h.print(true);
        return true;
    case cmd::kClosePane:
        h.closeActivePane();
        return true;
    case cmd::kCloseAllPanes:
        h.closeAllPanes();
        return true;
    case cmd::kSeriesPanel:
        toggle(h, ViewFlag::seriesPanel);
        return true;
    case cmd::kDistractionFree:
        toggle(h, ViewFlag::distractionFree);
        return true;
    case cmd::kSyncPos:
        // XOR flips one bit and keeps the others; for example, 5 ^ 2 = 7.
        h.setSyncFlags(h.syncFlags() ^ 1u);
        return true;
    case cmd::kSyncZoom:
        h.setSyncFlags(h.syncFlags() ^ 2u);
        return true;
    case cmd::kSyncWl:
        h.setSyncFlags(h.syncFlags() ^ 4u);
        return true;
    case cmd::kHideMeasurements:
        toggle(h, ViewFlag::measurementsHidden);
        return true;
    case cmd::kHideOverlay:
        toggle(h, ViewFlag::cornerTexts);
        return true;
    case cmd::kShowTags:
        h.showTags();
        return true;
    default:
        return false;
    }
}

bool runViewCommand(CommandHost& h, int id) {
    switch (id) {
    case cmd::kPrevImage:
        h.stepFrame(-1);
        return true;
    case cmd::kNextImage:
        h.stepFrame(1);
        return true;
    case cmd::kPageUp:
        h.stepFrame(-10);
        return true;
    case cmd::kPageDown:
        h.stepFrame(10);
        return true;
    case cmd::kPrevSeries:
        h.stepSeries(-1);
        return true;
    case cmd::kNextSeries:
        h.stepSeries(1);
        return true;
    case cmd::kFirstImage:
        h.setFrame(0);
        return true;
    case cmd::kLastImage:
        h.setFrame(h.frameCount(h.activeSeries()) - 1);
        return true;
    case cmd::kNegative:
        h.imageOp(1);
        return true;
    case cmd::kZoomFit:
        h.imageOp(0);
        return true;
    case cmd::kZoom100:
        h.setZoom(100);
        return true;
    case cmd::kZoom200:
        h.setZoom(200);
        return true;
    case cmd::kZoom400:
        h.setZoom(400);
        return true;
    case cmd::kZoom800:
        h.setZoom(800);
        return true;
    case cmd::kZoomIn:
        // Negative arguments are codes rather than percentages: −1 for zoom in and −2 for zoom
        // out.
        h.setZoom(-1);
        return true;
    case cmd::kZoomOut:
        h.setZoom(-2);
        return true;
    case cmd::kRotateRight:
        h.imageOp(3);
        return true;
    case cmd::kRotateLeft:
        h.imageOp(2);
        return true;
    case cmd::kFlipH:
        h.imageOp(4);
        return true;
    case cmd::kFlipV:
        h.imageOp(5);
        return true;
    case cmd::kResetAll:
        h.imageOp(6);
        return true;
    case cmd::kMprWindow:
    case cmd::kMprThreePlanes:
        h.openMpr();
        return true;
    case cmd::kCopyView:
        h.exportImage(0, true);
        return true;
    case cmd::kHelpWindow:
        h.showHelp();
        return true;
    case cmd::kAbout:
        h.showAbout();
        return true;
    case cmd::kFullDynamic:
        h.autoWindow();
        return true;
    case cmd::kAngio:
        applyWindow(h, kAngioWindow);
        return true;
    case cmd::kChest:
        applyWindow(h, kChestWindow);
        return true;
    case cmd::kCustomWindow:
        h.editWindow();
        return true;
    case cmd::kSyncSeries:
        // Only the full set 7 turns off; a partial set such as 1 or 3 becomes 7.
        h.setSyncFlags(h.syncFlags() == 7 ? 0 : 7);
        return true;
    case cmd::kToolbar:
        toggle(h, ViewFlag::toolbar);
        return true;
    case cmd::kShowAnnotations:
        toggle(h, ViewFlag::annotations);
        return true;
    case cmd::kCoronal:
        h.showReformat(0);
        return true;
    case cmd::kSagittal:
        h.showReformat(1);
        return true;
    case cmd::kAcquired:
        h.showReformat(2);
        return true;
    case cmd::kSortByInstance:
        sortBy(h, 0);
        return true;
    case cmd::kSortByPosition:
        sortBy(h, 1);
        return true;
    case cmd::kSortByTime:
        sortBy(h, 2);
        return true;
    case cmd::kSortByFile:
        sortBy(h, 3);
        return true;
    case cmd::kSortAscending:
        toggle(h, ViewFlag::sortAscending);
        // Resorted after the toggle so the new direction takes effect at once.
        h.resortSeries();
        return true;
    case cmd::kMprGrid:
        h.mprGrid();
        return true;
    default:
        return false;
    }
}

// Commands that come as a first identifier plus an index.
void runRangeCommand(CommandHost& h, int id) {
    // The ranges are tried in order, each half-open from its first identifier. After a language
    // change everything is repainted, because texts are looked up when painted.
    if (id >= cmd::kLanguageFirst && id < cmd::kLanguageFirst + kLanguageCount) {
        setLanguage(id - cmd::kLanguageFirst);
        h.repaintAll();
    } else if (id >= cmd::kLayoutFirst && id < cmd::kLayoutFirst + 4) {
        h.setLayout(id - cmd::kLayoutFirst);
    } else if (id >= cmd::kPresetFirst && id < cmd::kPresetFirst + kPresetCount) {
        applyWindow(h, kWindowPresets[id - cmd::kPresetFirst]);
    } else if (id >= cmd::kToolLength && id <= cmd::kToolCursor3d) {
        h.setTool(toolOfCommand(id));
    } else if (id >= cmd::kThemeFirst && id < cmd::kThemeFirst + kThemeCount) {
        chooseTheme(id - cmd::kThemeFirst);
    } else if (id >= cmd::kRecentFirst && id < cmd::kRecentFirst + 10) {
        // There are ten slots, but only indices below recentCount open. With three recent entries,
        // kRecentFirst + 5 does nothing.
        if (id - cmd::kRecentFirst < h.recentCount()) h.openRecent(id - cmd::kRecentFirst);
    }
}

} // namespace

void setStatusText(CommandHost& host, std::string_view text) {
    // Counts characters, not bytes: each step takes one lead byte and then skips continuation
    // bytes (10xxxxxx). "Привет" is 12 bytes and 6 characters. Stopping at 159 characters leaves i
    // on a character boundary, so substr never splits a multi-byte character.
    size_t chars = 0, i = 0;
    while (i < text.size() && chars < kStatusLimit) {
        ++i;
        while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    host.setStatus(text.substr(0, i));
}

void showPressedStatus(CommandHost& host, int buttonId) {
    for (const ToolbarButton& b : mainToolbarButtons()) {
        if (b.id != buttonId) continue;
        char text[512];
        // The looked-up text is the format string, and the button's label fills it. The output is
        // bounded by the 512-byte buffer, then cut to the status limit.
        std::snprintf(text, sizeof text, lookupText("stPressed"), b.label);
        setStatusText(host, text);
        // Only the first matching button is used; an identifier with no button leaves the status
        // line unchanged.
        return;
    }
}

bool runCommand(CommandHost& host, int id) {
    // Evaluation short-circuits: the view table is consulted only if the button table declines,
    // and the ranges only if both decline.
    if (!runButtonCommand(host, id) && !runViewCommand(host, id)) runRangeCommand(host, id);
    // Runs after the command, so for listed buttons the pressed text replaces whatever status the
    // command set.
    if (reportsPress(id)) showPressedStatus(host, id);
    host.refresh();
    // Returns true even for identifiers that no table or range recognised.
    return true;
}

} // namespace vel
