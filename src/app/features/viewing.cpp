// Viewing: frames and series, window values, zoom, image operations, layouts, synchronisation,
// the display switches, the window's chrome, sorting and cine.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/menus.h"
#include "ui/command_rows.h"
#include "ui/window_presets.h"
#include "view/series_changes.h"
#include "view/viewer.h"

namespace vel {

namespace {

void addFrameRows(CommandTable& t, Viewer& v) {
    // The helpers return closures fixed to one step, so each row below takes one line. kPageUp
    // steps back ten frames and kPageDown steps forward ten.
    const auto step = [&v](int delta) { return [&v, delta] { stepFrame(v.view, v.series, delta); }; };
    const auto series = [&v](int delta) { return [&v, delta] { stepSeries(v.view, v.series, delta); }; };
    t.add(row(cmd::kPrevImage, "prevIm", step(-1)));
    t.add(row(cmd::kNextImage, "nextIm", step(1)));
    t.add(row(cmd::kPageUp, "prevIm", step(-10)));
    t.add(row(cmd::kPageDown, "nextIm", step(10)));
    t.add(row(cmd::kPrevSeries, "prevSeries", series(-1)));
    t.add(row(cmd::kNextSeries, "nextSeries", series(1)));
    t.add(row(cmd::kFirstImage, "firstSeries", [&v] { setFrame(v.view, v.series, 0); }));
    t.add(row(cmd::kLastImage, "lastSeries", [&v] {
        const int32_t s = paneSeriesIndex(v.view, v.series, v.view.activePane);
        // The last index is size minus 1: 40 images give frame 39. With no series in the active
        // pane, -1 is passed on to setFrame.
        setFrame(v.view, v.series, s < 0 ? -1 : int(v.series[size_t(s)].images.size()) - 1);
    }));
}

void addWindowRows(CommandTable& t, FeatureWindow& w, Viewer& v) {
    // Each preset appears twice, once in the main menu and once in the context menu. Both rows
    // share one apply action and one check test on v.view.presetIndex.
    for (int i = 0; i < kPresetCount; ++i) {
        const WindowPreset& p = kWindowPresets[i];
        const auto apply = [&v, p] { setWindow(v.view, p.center, p.width); };
        const auto marked = [&v, i] { return v.view.presetIndex == i; };
        t.add(checkedRow(cmd::kPresetFirst + i, p.nameKey, marked, apply));
        t.add(checkedRow(ctx::kPresetFirst + i, p.nameKey, marked, apply));
    }
    // The angiography and chest windows are plain rows with no check mark.
    for (const std::pair<int, WindowPreset>& fixed :
         {std::pair{cmd::kAngio, kAngioWindow}, std::pair{cmd::kChest, kChestWindow}}) {
        const WindowPreset p = fixed.second;
        t.add(row(fixed.first, p.nameKey, [&v, p] { setWindow(v.view, p.center, p.width); }));
    }
    t.add(row(cmd::kFullDynamic, "wFullDyn", [&v] { autoWindow(v.view, v.series); }));
    t.add(row(cmd::kCustomWindow, "wCustom", [&w] { w.editWindow(); }));
}

void addImageRows(CommandTable& t, Viewer& v) {
    const auto op = [&v](ImageOp code) { return [&v, code] { imageOp(v.view, v.series, code); }; };
    const auto zoom = [&v](ZoomCode code) { return [&v, code] { setZoom(v.view, v.series, code); }; };
    const auto percent = [&v](int p) { return [&v, p] { setZoomPercent(v.view, v.series, p); }; };
    // Context-menu ids run from ctx::kImageFirst in ImageOp order; for example, the invert entry's
    // id is ctx::kImageFirst + int(ImageOp::invert).
    const auto local = [](ImageOp code) { return ctx::kImageFirst + int(code); };
    // The index is checked against paneOps' size first, so an active pane with no recorded
    // operations shows no mark instead of reading past the end.
    const auto inverted = [&v] {
        return size_t(v.view.activePane) < v.view.paneOps.size() &&
               v.view.paneOps[size_t(v.view.activePane)].invert;
    };
    // The toolbar's rotate button turns the image left.
    t.add(buttonRow(cmd::kRotate, op(ImageOp::rotateLeft)));
    t.add(row(cmd::kRotateRight, "rotr", op(ImageOp::rotateRight)));
    t.add(row(cmd::kRotateLeft, "rotl", op(ImageOp::rotateLeft)));
    t.add(row(cmd::kFlipH, "flipH", op(ImageOp::flipH)));
    t.add(row(cmd::kFlipV, "flipV", op(ImageOp::flipV)));
    t.add(row(cmd::kResetAll, "kReset", op(ImageOp::resetAll)));
    t.add(row(cmd::kNegative, "negative", op(ImageOp::invert)));
    // Zoom to fit runs the reset operation, both here and in the context menu's fit entry.
    t.add(row(cmd::kZoomFit, "zoomFit", op(ImageOp::reset)));
    t.add(row(local(ImageOp::reset), "fit", op(ImageOp::reset)));
    t.add(checkedRow(local(ImageOp::invert), "invert", inverted, op(ImageOp::invert)));
    t.add(row(local(ImageOp::rotateLeft), "rotl", op(ImageOp::rotateLeft)));
    t.add(row(local(ImageOp::rotateRight), "rotr", op(ImageOp::rotateRight)));
    t.add(row(local(ImageOp::flipH), "fliph", op(ImageOp::flipH)));
    t.add(row(local(ImageOp::flipV), "flipv", op(ImageOp::flipV)));
    const int percents[] = {100, 200, 400, 800};
    // Rows kZoom100 to kZoom100 + 3 set 100, 200, 400 and 800 percent. Their text is built from
    // the number, such as "400%", and is not looked up.
    for (int i = 0; i < 4; ++i) {
        CommandRow r = row(cmd::kZoom100 + i, {}, percent(percents[i]));
        r.text = [p = percents[i]] { return std::to_string(p) + "%"; };
        t.add(std::move(r));
    }
    t.add(row(cmd::kZoomIn, "zoomIn", zoom(ZoomCode::in)));
    t.add(row(cmd::kZoomOut, "zoomOut", zoom(ZoomCode::out)));
}

void addLayoutRows(CommandTable& t, Viewer& v) {
    static const char* const keys[] = {"win1", "win2", "win4", "win6"};
    // Each layout has a main-menu row with a text key and a context-menu row labelled from
    // kLayoutLabels; both are checked for the current layout.
    for (int i = 0; i < kLayoutCount; ++i) {
        const auto apply = [&v, i] { setLayout(v.view, i); };
        const auto marked = [&v, i] { return v.view.layout == i; };
        t.add(checkedRow(cmd::kLayoutFirst + i, keys[i], marked, apply));
        CommandRow local = checkedRow(ctx::kLayoutFirst + i, {}, marked, apply);
        local.text = [i] { return std::string(kLayoutLabels[i]); };
        t.add(std::move(local));
    }
    t.add(row(cmd::kClosePane, "closePanel", [&v] { closeActivePane(v.view); }));
    t.add(row(cmd::kCloseAllPanes, "closeAllPanels", [&v] { closeAllPanes(v.view); }));
}

void addSyncRows(CommandTable& t, Viewer& v) {
    unsigned& sync = v.view.sync;
    // The sync button turns every kind of synchronisation off if any bit is set, and all of them
    // on otherwise: with only zoom synced, one press clears it.
    t.add(row(cmd::kSync, {}, [&sync] { sync = sync ? 0u : unsigned(kSyncAll); }));
    t.add(checkedRow(
        cmd::kSyncSeries, "syncSeries", [&sync] { return sync == kSyncAll; },
        [&sync] { sync = sync == kSyncAll ? 0u : unsigned(kSyncAll); }));
    const std::pair<int, unsigned> flags[] = {
        {cmd::kSyncPos, kSyncPos}, {cmd::kSyncZoom, kSyncZoom}, {cmd::kSyncWl, kSyncWl}};
    const char* keys[] = {"syncPos", "syncZoom", "syncWl"};
    for (int i = 0; i < 3; ++i) {
        const unsigned bit = flags[i].second;
        t.add(checkedRow(
            flags[i].first, keys[i], [&sync, bit] { return (sync & bit) != 0; },
            [&sync, bit] { sync ^= bit; }));
    }
}

// A row that flips a switch and shows a check mark while it is on (or off, with `markWhenOff`).
CommandRow switchRow(int id, const char* key, bool& flag, bool markWhenOff = false) {
    // flag != markWhenOff shows the mark while the switch is on, or while it is off when
    // markWhenOff is set.
    return checkedRow(
        id, key, [&flag, markWhenOff] { return flag != markWhenOff; }, [&flag] { flag = !flag; });
}

void addSwitchRows(CommandTable& t, AppState& s) {
    DisplaySwitches& d = s.viewer.switches;
    // The annotations button flips the corner texts. Clearing checked leaves it without a mark,
    // and it reports its press.
    CommandRow annotations = switchRow(cmd::kAnnotations, "", d.cornerTexts);
    annotations.checked = nullptr;
    annotations.reportsPress = true;
    t.add(std::move(annotations));
    // hideOverlay flips the same corner-text flag as the annotations button, but it is checked
    // while the texts are off.
    t.add(switchRow(cmd::kHideOverlay, "hideOverlay", d.cornerTexts, true));
    CommandRow anonymize = switchRow(cmd::kAnonymize, "anonymize", d.anonymised);
    anonymize.checked = nullptr;
    t.add(std::move(anonymize));
    // The anonymise button and hidePatient share d.anonymised; only the hidePatient row carries a
    // check.
    t.add(switchRow(cmd::kHidePatient, "hidePatient", d.anonymised));
    t.add(switchRow(cmd::kShowAnnotations, "annotLbl", d.annotations));
    t.add(switchRow(cmd::kHideMeasurements, "hideMeasLbl", d.measurementsHidden));
    t.add(switchRow(cmd::kCrossRef, "crossRef", d.crossReference));
    // The crosshair row shares the crossReference flag and text key with the cross-reference row,
    // and it also reports its press.
    CommandRow crosshair = switchRow(cmd::kCrosshair, "crossRef", d.crossReference);
    crosshair.reportsPress = true;
    t.add(std::move(crosshair));
    t.add(switchRow(cmd::kSeriesPanel, "sidePanel", s.shell.panelShown));
    t.add(switchRow(cmd::kToolbar, "toolbarLbl", s.shell.toolbarShown));
    CommandRow distract = switchRow(cmd::kDistractionFree, "distract", s.shell.distractionFree);
    // Distraction-free mode toggles the shell flag but shows no check mark.
    distract.checked = nullptr;
    t.add(std::move(distract));
}

void addSortRows(CommandTable& t, Viewer& v) {
    const std::pair<int, const char*> keys[] = {{cmd::kSortByInstance, "sortByInst"},
                                                {cmd::kSortByPosition, "sortByPos"},
                                                {cmd::kSortByTime, "sortByTime"},
                                                {cmd::kSortByFile, "sortByFile"}};
    // Sort modes 0 to 3 map to SeriesSortKey by value, in the order of the keys table. Choosing
    // one resorts the list at once, and so does flipping the ascending switch.
    for (int mode = 0; mode < 4; ++mode)
        t.add(checkedRow(
            keys[mode].first, keys[mode].second, [&v, mode] { return int(v.sort.key) == mode; },
            [&v, mode] {
                v.sort.key = SeriesSortKey(mode);
                resortSeriesList(v);
            }));
    t.add(checkedRow(
        cmd::kSortAscending, "sortAsc", [&v] { return v.sort.ascending; },
        [&v] {
            v.sort.ascending = !v.sort.ascending;
            resortSeriesList(v);
        }));
}

void addScreenAndCineRows(CommandTable& t, FeatureWindow& w, AppState& s) {
    // Fullscreen has both a toolbar button and a key command, and they share one text.
    CommandRow screen = buttonRow(cmd::kScreen, [&w] { w.toggleFullscreen(); });
    screen.textKey = "fullscreen2";
    t.add(std::move(screen));
    t.add(row(keycmd::kFullscreen, "fullscreen2", [&w] { w.toggleFullscreen(); }));
    // The cine button and the context row take their check from cineRunning, and the key command
    // is disabled while no series is loaded.
    const auto running = [&s] { return s.viewer.view.cineRunning; };
    CommandRow button = buttonRow(cmd::kCine, [&w] { w.toggleCine(); });
    button.checked = running;
    t.add(std::move(button));
    t.add(checkedRow(ctx::kCine, "cineMenu", running, [&w] { w.toggleCine(); }));
    CommandRow key = row(keycmd::kCine, "cineMenu", [&w] { w.toggleCine(); });
    key.enabled = [&s] { return !s.viewer.series.empty(); };
    t.add(std::move(key));
}

} // namespace

// Every row captures the viewer, the window or the state by reference, so all three must outlive
// the command table.
void registerViewingFeature(FeatureContext& ctx) {
    CommandTable& t = ctx.commands;
    Viewer& v = ctx.state.viewer;
    addFrameRows(t, v);
    addWindowRows(t, ctx.window, v);
    addImageRows(t, v);
    addLayoutRows(t, v);
    addSyncRows(t, v);
    addSwitchRows(t, ctx.state);
    addSortRows(t, v);
    addScreenAndCineRows(t, ctx.window, ctx.state);
}

} // namespace vel
