// Every row of the command table run on the real main window with a loaded study, under Xvfb, and
// checked by what it does: the state it changes, the status text, the window it opens, the image
// on the clipboard, or "not available". A command whose action were empty fails here.

#include "analysis/derived_images.h"
#include "app/commands.h"
#include "app/features/disc.h"
#include "app/features/volume_windows.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "app/new_window.h"
#include "app/settings.h"
#include "load/recent.h"
#include "load/text_table.h"
#include "ui/theme.h"
#include "ui/window_presets.h"
#include "view/reformat_panes.h"
#include "volume/ui/mask_editing.h"

#include "window_test.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <functional>
#include <map>
#include <sstream>

namespace {

using vel::AppState;
using vel::SeriesList;
using vel::ViewState;
namespace cmd = vel::cmd;
namespace ctx = vel::ctx;
namespace keycmd = vel::keycmd;

// What a test compares before and after a command.
struct Snapshot {
    // Held by value, so the before snapshot keeps the old view while the command changes the live
    // one, and the two can be compared afterwards.
    ViewState view;
    vel::DisplaySwitches switches;
    vel::ShellState shell;
    vel::SeriesSortSettings sort;
    size_t measurements = 0, series = 0;
    size_t studySeries = 0; // the series that are not derived from others by a command
    int theme = 0, language = 0;
    // The status bar message, converted with toStdString, so checks compare it with plain string
    // literals.
    std::string status;
};

// Flattens every compared view field into one line, so a whole view compares with a single
// EXPECT_EQ and a mismatch prints both states in full; a field not written here is checked by no
// view() case.
std::string describe(const ViewState& v) {
    std::ostringstream s;
    s << "layout " << v.layout << " active " << v.activePane << " frame " << v.currentFrame << " series "
      << v.currentSeries << " zoom " << v.zoom << " pan " << v.panX << "," << v.panY << " window " << v.wc
      << "/" << v.ww << " preset " << v.presetIndex << " sync " << v.sync << " cine " << v.cineRunning
      << " tool " << v.tool << " panes";
    for (int32_t p : v.paneSeries) s << " " << p;
    s << " ops";
    // The four values of each pane print run together, with no separator; bools print as 0 or 1,
    // so rotation 1 with no flips and no invert reads 1000.
    for (const vel::PaneOps& o : v.paneOps) s << " " << o.rotation << o.flipH << o.flipV << o.invert;
    s << " views";
    for (const vel::PaneView& p : v.paneView)
        s << " " << p.frame << "/" << p.zoom << "/" << p.wc << "/" << p.ww;
    return s.str();
}

// The status text and studySeries are left out, so unchanged() passes whatever the status bar
// says; tests that care about the status check it on their own.
std::string describe(const Snapshot& s) {
    std::ostringstream o;
    o << describe(s.view) << " switches " << s.switches.cornerTexts << s.switches.anonymised
      << s.switches.annotations << s.switches.measurementsHidden << s.switches.crossReference << " shell "
      << s.shell.panelShown << s.shell.toolbarShown << s.shell.distractionFree << s.shell.fullscreen
      << " sort " << int(s.sort.key) << s.sort.ascending << " measurements " << s.measurements << " series "
      << s.series << " theme " << s.theme << " language " << s.language;
    return o.str();
}

// Everything a Check receives: the snapshots on either side of the command, the window names the
// watcher caught opening, and live pointers that checks read after the command ran.
struct Seen {
    Snapshot before, after;
    std::vector<std::string> opened;
    // Points at the fixture's live list, so a check sees the series as they are after the command,
    // including any appended ones.
    const SeriesList* series = nullptr;
    vel::MainWindow* window = nullptr;
};

using Check = std::function<void(const Seen&)>;

// The view as `model` changes it; the model must change something, so that a command that does
// nothing cannot pass.
Check view(std::function<void(ViewState&, const SeriesList&)> model) {
    // Copies the before view, lets the model apply the expected change with the view library's own
    // calls, and compares the result with the after view.
    return [model](const Seen& s) {
        ViewState expected = s.before.view;
        model(expected, *s.series);
        // A model that leaves the starting view as it was would let a command that does nothing
        // pass. For example, setting sync to 0 counts as a change only because startingState sets
        // kSyncPos.
        ASSERT_NE(describe(expected), describe(s.before.view)) << "the case's starting state shows no change";
        EXPECT_EQ(describe(s.after.view), describe(expected));
    };
}

// Exact match. For example, status("") requires that the command leaves the status empty after
// startingState cleared it.
Check status(std::string text) {
    return [text](const Seen& s) { EXPECT_EQ(s.after.status, text); };
}

Check opened(std::string what) {
    return [what](const Seen& s) {
        bool found = false;
        // rfind at position 0 matches only at the start, so each expected name is a prefix. "open
        // files" accepts any caught entry that begins with those words.
        for (const std::string& o : s.opened) found |= o.rfind(what, 0) == 0;
        EXPECT_TRUE(found) << "expected " << what << ", opened " << ::testing::PrintToString(s.opened);
    };
}

// Besides the described snapshot, no window may have opened; the status text is not compared.
Check unchanged() {
    return [](const Seen& s) {
        EXPECT_EQ(describe(s.after), describe(s.before));
        EXPECT_TRUE(s.opened.empty()) << ::testing::PrintToString(s.opened);
    };
}

// Runs every check in order. An ASSERT that fails inside one check returns only from that lambda,
// so the later checks still run and report.
Check all(std::vector<Check> checks) {
    return [checks](const Seen& s) {
        for (const Check& c : checks) c(s);
    };
}

// Compares with the negated before value, so the check holds whichever default the switch starts
// from.
Check flips(bool vel::DisplaySwitches::*flag) {
    return [flag](const Seen& s) { EXPECT_EQ(s.after.switches.*flag, !(s.before.switches.*flag)); };
}

Check flipsShell(bool vel::ShellState::*flag) {
    return [flag](const Seen& s) { EXPECT_EQ(s.after.shell.*flag, !(s.before.shell.*flag)); };
}

// Only the tool is compared; other view fields may change without failing this check.
Check tool(int t) {
    return [t](const Seen& s) { EXPECT_EQ(s.after.view.tool, t); };
}

// One series more, named with `prefix`, shown in the active pane.
Check derivedSeries(std::string_view prefix) {
    // With 3 series before, the list must hold 4 afterwards, the last named with the prefix, and
    // the active pane must show index 3.
    return [prefix](const Seen& s) {
        ASSERT_EQ(s.after.series, s.before.series + 1);
        EXPECT_EQ(s.series->back().name.rfind(prefix, 0), 0u) << s.series->back().name;
        EXPECT_EQ(s.after.view.paneSeries[size_t(s.after.view.activePane)], int32_t(s.after.series - 1));
    };
}

// For example, pressed("Rotate") expects exactly "Pressed: Rotate".
Check pressed(const char* label) { return status(std::string("Pressed: ") + label); }

// The image is in device pixels, so the widget's logical size is scaled by the device pixel ratio:
// an 800×600 widget at ratio 2 expects 1600×1200.
Check clipboardHolds(std::function<QSize(vel::MainWindow&)> size) {
    return [size](const Seen& s) {
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(image.isNull());
        const double dpr = s.window->devicePixelRatioF();
        EXPECT_EQ(image.size(), size(*s.window) * dpr);
    };
}

// prepare runs after startingState and before the before snapshot, so its changes become the
// baseline. undo runs after the check, for state that startingState does not reset, such as
// fullscreen, cine, theme and the mask flags.
struct Case {
    Check check;
    std::function<void(vel::MainWindow&)> prepare = nullptr;
    std::function<void(vel::MainWindow&)> undo = nullptr;
};

// The returned flag is ignored here; the main test asserts it only for the command under test.
void runOn(vel::MainWindow& w, int id) { vel::runCommand(w.dispatcher(), id); }

// The VolumeWindows feature's volume state, which the mask cases both read and set directly.
vel::VolumeState& maskState(vel::MainWindow& w) {
    return w.featureState<vel::VolumeWindows>()->volumeState();
}

// Builds the mask's volume (the edit item, on and off) and paints a ball into the mask; `undoable`
// empties the mask first and keeps that state for undo.
void paintOnAVolume(vel::MainWindow& w, bool undoable) {
    runOn(w, ctx::kMaskPaint);
    runOn(w, ctx::kMaskPaint);
    vel::VolumeState& vs = maskState(w);
    // Recording the emptied mask before painting makes the painted ball the edit that undo
    // reverts, so the mask is back to count 0 after kMaskUndo.
    if (undoable) {
        vel::clearMask(vs.mask);
        vs.maskHistory.record(vs.mask);
    }
    // Painting comes after any history record and is itself not recorded.
    vel::paintSphere(vs.mask, vs.volume, 10, 10, 5, 2, 1);
}

// A mask flag the command must have set, put back afterwards.
Case maskFlag(bool vel::MaskEditState::*flag, bool expected, std::string statusText = {}) {
    // prepare and undo both set the flag to the opposite of the expected value, so the command
    // must toggle it to pass, and the next case starts from the same value. A non-empty statusText
    // is matched as a prefix of the status.
    return {[flag, expected, statusText](const Seen& s) {
                EXPECT_EQ(maskState(*s.window).edit.*flag, expected);
                if (!statusText.empty()) {
                    EXPECT_EQ(s.after.status.rfind(statusText, 0), 0u) << s.after.status;
                }
            },
            [flag, expected](vel::MainWindow& w) { maskState(w).edit.*flag = !expected; },
            [flag, expected](vel::MainWindow& w) { maskState(w).edit.*flag = !expected; }};
}

// The mask submenu and B on the shared volume of the active series (mask_window_test drives them
// with the mouse in the panes).
void addMaskExpectations(std::map<int, Case>& e) {
    e[ctx::kMaskPaint] = maskFlag(&vel::MaskEditState::editMode, true,
                                  "Mask editing: left button paints with the brush (B on/off)");
    e[ctx::kMaskFill] =
        maskFlag(&vel::MaskEditState::floodArmed, true, "Fill: click in the cavity on the slice");
    // Expected false: prepare turns the contour on, so the command must switch it off.
    e[ctx::kMaskOverlay] = maskFlag(&vel::MaskEditState::showContour, false);
    e[ctx::kMaskBinary] = maskFlag(&vel::MaskEditState::showBinary, true);
    // prepare and undo both switch the eraser off, so only the command can turn it on.
    e[ctx::kMaskErase] = {[](const Seen& s) {
                              EXPECT_TRUE(maskState(*s.window).brush.eraserOn);
                              EXPECT_EQ(s.after.status, "Eraser on");
                          },
                          [](vel::MainWindow& w) { vel::setEraserOn(maskState(w).brush, false); },
                          [](vel::MainWindow& w) { vel::setEraserOn(maskState(w).brush, false); }};
    // Each of the four radii in kMaskRadii is prepared from radius 7. For a radius of 3, the
    // expected status reads "Brush radius: 3 vox.".
    for (int i = 0; i < 4; ++i) {
        const int radius = vel::kMaskRadii[i];
        e[ctx::kMaskRadiusFirst + i] = {
            [radius](const Seen& s) {
                EXPECT_EQ(maskState(*s.window).brush.brushRadius, radius);
                EXPECT_EQ(s.after.status, "Brush radius: " + std::to_string(radius) + " vox.");
            },
            [](vel::MainWindow& w) { vel::setBrushRadius(maskState(w).brush, 7); }};
    }
    // The ball is painted without a history record, so only the clear itself can bring the count
    // to 0.
    e[ctx::kMaskClear] = {[](const Seen& s) {
                              EXPECT_EQ(maskState(*s.window).mask.count, 0u);
                              EXPECT_EQ(s.after.status, "Region cleared");
                          },
                          [](vel::MainWindow& w) { paintOnAVolume(w, false); }};
    e[ctx::kMaskUndo] = {[](const Seen& s) {
                             EXPECT_EQ(maskState(*s.window).mask.count, 0u);
                             EXPECT_EQ(s.after.status, "Mask edit undone");
                         },
                         [](vel::MainWindow& w) { paintOnAVolume(w, true); }};
    // Loading a mask asks for files through the same file dialog name as Open.
    e[ctx::kMaskLoad] = {opened("open files")};
    // The prepare steps above leave no mask painted here, so saving reports the empty mask in a
    // message box.
    e[ctx::kMaskSave] = {
        opened("message: NIfTI: The mask is empty — load one (“Segment” menu) or paint it with the brush.")};
    // With a volume built (the edit item, switched on and off again), B switches editing on.
    e[keycmd::kMaskEditing] = {
        [](const Seen& s) {
            EXPECT_TRUE(maskState(*s.window).edit.editMode);
            EXPECT_EQ(s.after.status,
                      "Mask editing: left button paints with the brush, B again turns it off");
        },
        [](vel::MainWindow& w) {
            // Builds the volume and leaves editing off, so B has to switch it on; undo puts
            // editMode back directly.
            runOn(w, ctx::kMaskPaint);
            runOn(w, ctx::kMaskPaint);
        },
        [](vel::MainWindow& w) { maskState(w).edit.editMode = false; }};
}

// One case per command id. The main test fails on any table id that has no entry here.
std::map<int, Case> expectations() {
    using V = ViewState&;
    using L = const SeriesList&;
    std::map<int, Case> e;
    const auto op = [](vel::ImageOp code) { return view([code](V v, L l) { vel::imageOp(v, l, code); }); };
    // Context menu image items are numbered in ImageOp order, so item i expects ImageOp(i).
    const auto opNumber = [&op](int code) { return op(vel::ImageOp(code)); };
    const auto zoom = [](vel::ZoomCode code) { return view([code](V v, L l) { vel::setZoom(v, l, code); }); };
    const auto percent = [](int p) { return view([p](V v, L l) { vel::setZoomPercent(v, l, p); }); };
    const auto step = [](int delta) { return view([delta](V v, L l) { vel::stepFrame(v, l, delta); }); };
    // A window change needs no series list, so the model ignores it.
    const auto window = [](float c, float w) { return view([c, w](V v, L) { vel::setWindow(v, c, w); }); };
    // Opening.
    e[cmd::kOpen] = {all({opened("open files"), pressed("Open")})};
    e[cmd::kOpenFiles] = {opened("open files")};
    e[cmd::kOpenZip] = {opened("open files")};
    e[cmd::kOpenFolder] = {opened("open folder")};
    e[cmd::kLink] = {all({opened("veldor_input"), pressed("By link")})};
    // prepare moves to the last frame. Reopening the single recent entry must bring the frame back
    // to 0 and leave only the study's own series, dropping any derived ones earlier cases
    // appended.
    e[cmd::kRecentFirst] = {[](const Seen& s) {
                                ASSERT_EQ(vel::loadRecent().size(), 1u);
                                EXPECT_EQ(s.after.view.currentFrame, 0);
                                EXPECT_EQ(s.after.series, s.before.studySeries);
                            },
                            [](vel::MainWindow& w) { runOn(w, cmd::kLastImage); }};
    for (int k = 1; k < 10; ++k) e[cmd::kRecentFirst + k] = {unchanged()}; // one entry only
    // Dialogs.
    e[cmd::kShowTags] = {opened("veldor_dlg: " + std::string(vel::lookupText("tags")))};
    e[cmd::kHelpWindow] = {opened("veldor_dlg: " + std::string(vel::lookupText("help")))};
    e[cmd::kAbout] = {opened("veldor_dlg: " + std::string(vel::lookupText("about")))};
    // Export, print, clipboard.
    e[cmd::kExport] = {all({opened("save png"), pressed("Export")})};
    e[keycmd::kExportPng] = {all({opened("save png"), status("")})};
    e[cmd::kExportJpeg] = {opened("save jpg")};
    e[cmd::kPrint] = {all({opened("print"), pressed("Print")})};
    e[cmd::kPrintView] = {opened("print")};
    e[cmd::kPrintAll] = {opened("print")};
    // Copy View grabs the viewport widget and Copy All grabs the whole window, so each is measured
    // against its own size.
    e[cmd::kCopyView] = {clipboardHolds([](vel::MainWindow& w) { return w.viewport().widget()->size(); })};
    e[cmd::kCopyAll] = {clipboardHolds([](vel::MainWindow& w) { return w.size(); })};
    // Frames and series.
    e[cmd::kPrevImage] = {step(-1)};
    e[cmd::kNextImage] = {step(1)};
    e[cmd::kPageUp] = {step(-10)};
    e[cmd::kPageDown] = {step(10)};
    e[cmd::kPrevSeries] = {view([](V v, L l) { vel::stepSeries(v, l, -1); })};
    e[cmd::kNextSeries] = {view([](V v, L l) { vel::stepSeries(v, l, 1); })};
    e[cmd::kFirstImage] = {view([](V v, L l) { vel::setFrame(v, l, 0); })};
    // The model hard-codes frame 19 as the last frame, which holds only for a first series with 20
    // frames.
    e[cmd::kLastImage] = {view([](V v, L l) { vel::setFrame(v, l, 19); })};
    // Window values.
    for (int i = 0; i < vel::kPresetCount; ++i) {
        const vel::WindowPreset& p = vel::kWindowPresets[i];
        e[cmd::kPresetFirst + i] = {window(p.center, p.width)};
        e[ctx::kPresetFirst + i] = {window(p.center, p.width)};
    }
    e[cmd::kAngio] = {window(300, 600)};
    e[cmd::kChest] = {window(40, 400)};
    e[cmd::kFullDynamic] = {view([](V v, L l) { vel::autoWindow(v, l); })};
    // The custom window command shows a line edit over the viewport. Escape closes it, and
    // flushing the DeferredDelete events removes a widget closed with deleteLater before the next
    // case.
    e[cmd::kCustomWindow] = {[](const Seen& s) {
        auto* edit = s.window->viewport().widget()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isVisible());
        testing_support::key(*edit, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }};
    // Image operations and zoom.
    using vel::ImageOp;
    // The toolbar's rotate button expects a left rotation plus its status text.
    e[cmd::kRotate] = {all({op(ImageOp::rotateLeft), pressed("Rotate")})};
    e[cmd::kRotateLeft] = {op(ImageOp::rotateLeft)};
    e[cmd::kRotateRight] = {op(ImageOp::rotateRight)};
    e[cmd::kFlipH] = {op(ImageOp::flipH)};
    e[cmd::kFlipV] = {op(ImageOp::flipV)};
    // prepare rotates first, so resetting all operations has something to undo.
    e[cmd::kResetAll] = {op(ImageOp::resetAll), [](vel::MainWindow& w) { runOn(w, cmd::kRotateLeft); }};
    e[cmd::kNegative] = {op(ImageOp::invert)};
    e[cmd::kZoomFit] = {op(ImageOp::reset), [](vel::MainWindow& w) { runOn(w, cmd::kZoom400); }};
    // The view() check requires a change. Item 0 gets a zoomed 400 % starting view to act on,
    // while the other items are given no prepare step.
    for (int i = 0; i < 6; ++i)
        e[ctx::kImageFirst + i] = {opNumber(i), i == 0 ? [](vel::MainWindow& w) { runOn(w, cmd::kZoom400); }
                                                       : std::function<void(vel::MainWindow&)>()};
    // Prepared at 400 %, so setting 100 % is a change whatever zoom resetView leaves.
    e[cmd::kZoom100] = {percent(100), [](vel::MainWindow& w) { runOn(w, cmd::kZoom400); }};
    e[cmd::kZoom200] = {percent(200)};
    e[cmd::kZoom400] = {percent(400)};
    e[cmd::kZoom800] = {percent(800)};
    e[cmd::kZoomIn] = {zoom(vel::ZoomCode::in)};
    e[cmd::kZoomOut] = {zoom(vel::ZoomCode::out)};
    // Layouts and panes.
    for (int i = 0; i < 4; ++i) {
        // Each layout is prepared from the next one round: layout 0 from 1, and layout 3 from 0.
        // The command therefore always moves away from the prepared layout.
        const auto prepare = [i](vel::MainWindow& w) { runOn(w, cmd::kLayoutFirst + (i + 1) % 4); };
        e[cmd::kLayoutFirst + i] = {view([i](V v, L) { vel::setLayout(v, i); }), prepare};
        e[ctx::kLayoutFirst + i] = {view([i](V v, L) { vel::setLayout(v, i); }), prepare};
    }
    e[cmd::kClosePane] = {view([](V v, L) { vel::closeActivePane(v); })};
    e[cmd::kCloseAllPanes] = {view([](V v, L) { vel::closeAllPanes(v); })};
    // Synchronisation (the cases start from position only).
    e[cmd::kSync] = {view([](V v, L) { v.sync = 0; })};
    // From position-only sync, kSyncSeries gives kSyncAll while kSync gives 0;
    // SyncButtonAndSyncSeriesDifferWhenSomeFlagsAreOn shows other starting flags.
    e[cmd::kSyncSeries] = {view([](V v, L) { v.sync = vel::kSyncAll; })};
    e[cmd::kSyncPos] = {view([](V v, L) { v.sync = 0; })};
    e[cmd::kSyncZoom] = {view([](V v, L) { v.sync = vel::kSyncPos | vel::kSyncZoom; })};
    e[cmd::kSyncWl] = {view([](V v, L) { v.sync = vel::kSyncPos | vel::kSyncWl; })};
    // Switches and chrome.
    using D = vel::DisplaySwitches;
    e[cmd::kAnnotations] = {all({flips(&D::cornerTexts), pressed("Annotations")})};
    e[cmd::kHideOverlay] = {flips(&D::cornerTexts)};
    e[cmd::kAnonymize] = {flips(&D::anonymised)};
    e[cmd::kHidePatient] = {flips(&D::anonymised)};
    e[cmd::kShowAnnotations] = {flips(&D::annotations)};
    e[cmd::kHideMeasurements] = {flips(&D::measurementsHidden)};
    e[cmd::kCrossRef] = {flips(&D::crossReference)};
    e[cmd::kCrosshair] = {all({flips(&D::crossReference), pressed("Crosshair")})};
    e[cmd::kSeriesPanel] = {flipsShell(&vel::ShellState::panelShown)};
    e[cmd::kToolbar] = {flipsShell(&vel::ShellState::toolbarShown)};
    e[cmd::kDistractionFree] = {flipsShell(&vel::ShellState::distractionFree)};
    // Toggling again leaves fullscreen, so later cases do not start with the window fullscreen.
    const auto leaveFullscreen = [](vel::MainWindow& w) { w.toggleFullscreen(); };
    e[cmd::kScreen] = {all({flipsShell(&vel::ShellState::fullscreen), pressed("Full screen"),
                            [](const Seen& s) { EXPECT_TRUE(s.window->isFullScreen()); }}),
                       nullptr, leaveFullscreen};
    // The key does the same toggle as the toolbar item but must leave the status empty instead of
    // reporting a pressed button.
    e[keycmd::kFullscreen] = {all({flipsShell(&vel::ShellState::fullscreen), status("")}), nullptr,
                              leaveFullscreen};
    // Sorting.
    const auto sortCheck = [](int mode) {
        return [mode](const Seen& s) {
            EXPECT_EQ(int(s.after.sort.key), mode);
            EXPECT_EQ(s.after.series, s.before.series);
        };
    };
    const auto sortFrom = [](int mode) {
        return [mode](vel::MainWindow& w) { w.viewer().sort.key = vel::SeriesSortKey(mode); };
    };
    // Prepared with key 3, so a key of 0 afterwards comes from the command and not from
    // startingState's reset.
    e[cmd::kSortByInstance] = {sortCheck(0), sortFrom(3)};
    e[cmd::kSortByPosition] = {sortCheck(1)};
    e[cmd::kSortByTime] = {sortCheck(2)};
    e[cmd::kSortByFile] = {sortCheck(3)};
    // Expects the toggle to turn ascending off; undo runs the command again to turn it back on.
    e[cmd::kSortAscending] = {[](const Seen& s) { EXPECT_FALSE(s.after.sort.ascending); }, nullptr,
                              [](vel::MainWindow& w) { runOn(w, cmd::kSortAscending); }};
    // Cine.
    const auto stopCine = [](vel::MainWindow& w) { w.toggleCine(); };
    const Check cineOn = [](const Seen& s) { EXPECT_TRUE(s.after.view.cineRunning); };
    e[cmd::kCine] = {all({cineOn, pressed("Cine")}), nullptr, stopCine};
    e[ctx::kCine] = {all({cineOn, status("")}), nullptr, stopCine};
    e[keycmd::kCine] = {all({cineOn, status("")}), nullptr, stopCine};
    // Tools.
    e[cmd::kWindow] = {all({tool(1), pressed("Window")})};
    e[cmd::kPan] = {all({tool(3), pressed("Pan")})};
    e[cmd::kZoom] = {all({tool(2), pressed("Zoom")})};
    e[cmd::kMeasure] = {all({tool(4), pressed("Measure")})};
    const int menuTools[] = {4, 7, 8, 14, 15, 5, 6, 16, 9, 11, 17};
    // The menu's tool items map in order onto these tool numbers; for example, kToolLength + 1
    // expects tool 7.
    for (int i = 0; i < 11; ++i) e[cmd::kToolLength + i] = {tool(menuTools[i])};
    for (int t = 1; t <= 12; ++t) e[ctx::kToolFirst + t] = {tool(t)};
    // startingState selects tool 0, so the first context item is prepared from tool 4 to show a
    // change.
    e[ctx::kToolFirst] = {tool(0), [](vel::MainWindow& w) { w.setTool(4); }};
    e[ctx::kEraser] = {tool(13)};
    // Measurement keys, each with one text annotation on the shown image to work on.
    const auto annotate = [](vel::MainWindow& w) {
        vel::Viewer& v = w.viewer();
        const int32_t series = vel::paneSeriesIndex(v.view, v.series, v.view.activePane);
        const int frame = vel::effectiveFrame(v.view, v.series, v.view.activePane);
        const auto id = int32_t(v.series[size_t(series)].id);
        v.measures.addText(vel::PaneTarget{nullptr, id, frame, nullptr}, 10, 10, u"note");
    };
    const auto oneFewer = [](const Seen& s) { EXPECT_EQ(s.after.measurements + 1, s.before.measurements); };
    // The before count must be non-zero, so an empty list cannot pass as erased.
    e[keycmd::kEraseAll] = {[](const Seen& s) {
                                EXPECT_GT(s.before.measurements, 0u);
                                EXPECT_EQ(s.after.measurements, 0u);
                            },
                            annotate};
    e[keycmd::kEscape] = {oneFewer, annotate};
    e[keycmd::kBackspace] = {oneFewer, annotate};
    e[keycmd::kFinishPolygon] = {unchanged()}; // disabled with no polygon in progress
    // Themes and languages.
    for (int t = 0; t < vel::kThemeCount; ++t)
        e[cmd::kThemeFirst + t] = {[t](const Seen& s) {
                                       EXPECT_EQ(s.after.theme, t);
                                       EXPECT_EQ(vel::readUiSetting("theme"), std::to_string(t));
                                   },
                                   [t](vel::MainWindow&) { vel::applyTheme((t + 1) % vel::kThemeCount); },
                                   [](vel::MainWindow&) { vel::applyTheme(0); }};
    for (int i = 0; i < vel::kLanguageCount; ++i)
        e[cmd::kLanguageFirst + i] = {[i](const Seen& s) {
                                          EXPECT_EQ(s.after.language, i);
                                          EXPECT_EQ(vel::readUiSetting("lang"),
                                                    vel::languageCodes()[size_t(i)]);
                                      },
                                      [i](vel::MainWindow&) { vel::selectLanguage(i == 1 ? 0 : 1); }};
    // Features not in this version yet, and those that open their windows.
    e[cmd::kPacs] = {all({opened("veldor_pacsdlg"), pressed("PACS")})};
    // Derived series: subtraction appends one and shows it; fusion and the curve open their windows.
    e[ctx::kDsa] = {derivedSeries(vel::kDsaPrefix)};
    e[cmd::kSubtraction] = {all({derivedSeries(vel::kDsaPrefix), pressed("Subtraction")})};
    e[ctx::kTic] = {opened("veldor_fx: TIC")};
    e[ctx::kFusion] = {opened("veldor_fx: Fusion")};
    e[cmd::kFusion] = {all({opened("veldor_fx: Fusion"), pressed("Fusion")})};
    // The volume windows and the reformats of the loaded MR series.
    e[cmd::kVr] = {all({opened("veldor_vr"), pressed("3D")})};
    e[cmd::kMprWindow] = {opened("veldor_mpr")};
    e[cmd::kMprThreePlanes] = {opened("veldor_mpr")};
    // The expected reformat uses the same source series and viewed point the model computes from
    // the starting view.
    for (const auto& [id, plane] : {std::pair{cmd::kCoronal, vel::ReformatPlane::coronal},
                                    {cmd::kSagittal, vel::ReformatPlane::sagittal},
                                    {cmd::kAcquired, vel::ReformatPlane::acquired}})
        e[id] = {view([plane](ViewState& v, const SeriesList& list) {
            // No 3D cursor here: the plane opens through the centre of the active pane's image.
            const int32_t source = vel::volumeSeries(v, list);
            vel::showReformatPlane(v, list, source, plane,
                                   vel::viewedPoint(v, list, vel::Cursor3d{}, source));
        })};
    // The grid must both rearrange the panes and show the embedded volume rendering.
    e[cmd::kMprGrid] = {all({view([](ViewState& v, const SeriesList& list) {
                                 vel::arrangeReformatGrid(v, list, vel::volumeSeries(v, list));
                             }),
                             [](const Seen& s) {
                                 const auto* vw = s.window->featureState<vel::VolumeWindows>();
                                 ASSERT_TRUE(vw && vw->embeddedVr);
                                 EXPECT_TRUE(vw->embeddedVr->isVisible());
                             }})};
    addMaskExpectations(e);
    // The order dialog in its two modes, on the volume of the active series.
    e[ctx::kMaskOrder] = {opened("veldor_order: " + std::string(vel::lookupText("orderTitle")))};
    e[ctx::kMaskSmart] = {opened("veldor_order: " + std::string(vel::lookupText("smTitle")))};
    e[cmd::kMpr] = {opened("menu")};
    // The disc scan, here with no volume to choose from (disc_window_test loads a study disc).
    const std::string noDrive =
        std::string("message: ") + vel::lookupText("openCd") + ": " + vel::lookupText("noCdDrive");
    e[cmd::kDisc] = {opened(noDrive)};
    e[cmd::kOpenCd] = {opened(noDrive)};
    // Another instance of the program, started through the launcher.
    e[cmd::kNewWindow] = {[](const Seen&) {}};
    e[cmd::kDuplicateWindow] = {[](const Seen&) {}};
    return e;
}

class CommandsWindowTest : public testing_support::LoadedWindowTest {
  protected:
    // studySeries counts the series whose names carry neither the DSA nor the fusion prefix.
    Snapshot snapshot() const {
        Snapshot s;
        s.view = state_.viewer.view;
        s.switches = state_.viewer.switches;
        s.shell = state_.shell;
        s.sort = state_.viewer.sort;
        s.measurements = state_.viewer.measures.records().size();
        s.series = state_.viewer.series.size();
        for (const vel::Series& series : state_.viewer.series) {
            const std::string_view name = series.name;
            s.studySeries += !name.starts_with(vel::kDsaPrefix) && !name.starts_with(vel::kFusionPrefix);
        }
        s.theme = vel::currentThemeIndex();
        s.language = vel::language();
        s.status = window_->statusState().message.toStdString();
        return s;
    }

    // The state every case starts from: the first series in one pane at frame 5, a window of no
    // preset, position sync only, the browse tool, the default switches.
    void startingState() {
        AppState& s = state_;
        s.viewer.switches = {};
        s.viewer.sort = {};
        vel::setLayout(s.viewer.view, 0);
        vel::putSeriesInPane(s.viewer.view, s.viewer.series, 0, 0);
        vel::resetView(s.viewer.view, s.viewer.series);
        vel::setFrame(s.viewer.view, s.viewer.series, 5);
        vel::setWindow(s.viewer.view, 123, 456);
        s.viewer.view.sync = vel::kSyncPos;
        window_->setTool(0);
        window_->setStatusMessage({});
        window_->refreshShell();
        // Lets the refresh and any queued events settle before the watcher is drained.
        QApplication::processEvents();
        // Discards the window names caught while resetting, so they are not blamed on the next
        // command.
        watch_.take();
    }
};

TEST_F(CommandsWindowTest, EveryCommandDoesWhatItsRowSays) {
    ASSERT_GE(state_.viewer.series.size(), 2u);
    EXPECT_TRUE(window_->commands().duplicateIds().empty())
        << "two features gave the id " << ::testing::PrintToString(window_->commands().duplicateIds());
    // A stub that lists no mounted volumes, so kDisc and kOpenCd reach their no-drive message.
    vel::discVolumeLister() = [] { return std::vector<vel::MountedVolume>{}; };
    std::vector<QStringList> launched;
    // Records the arguments of each launch and reports success, so no second program instance
    // starts.
    vel::instanceLauncher() = [&launched](const QString&, const QStringList& args) {
        launched.push_back(args);
        return true;
    };
    const std::map<int, Case> cases = expectations();
    std::vector<int> ids;
    // The ids are collected first and then run one by one against the real window.
    window_->commands().forEach([&ids](const vel::CommandRow& row) { ids.push_back(row.id); });
    for (int id : ids) {
        // Exit hides the window, so it runs only after every other case.
        if (id == cmd::kExit) continue;
        SCOPED_TRACE(id);
        const auto it = cases.find(id);
        ASSERT_NE(it, cases.end()) << "no expectation for command " << id;
        startingState();
        if (it->second.prepare) it->second.prepare(*window_);
        QApplication::processEvents();
        // Drains the watcher again after prepare, so only windows the command opens are checked.
        watch_.take();
        Seen seen;
        seen.before = snapshot();
        seen.series = &state_.viewer.series;
        seen.window = window_.get();
        EXPECT_TRUE(vel::runCommand(window_->dispatcher(), id));
        QApplication::processEvents();
        // Waits for background reformats, so the after snapshot sees a reloaded study in full.
        testing_support::waitForReformats(*window_); // a reload's reformats come from the background
        seen.after = snapshot();
        seen.opened = watch_.take();
        it->second.check(seen);
        if (it->second.undo) it->second.undo(*window_);
        // Back to language 1, whose texts the status checks spell, after the language cases and
        // any prepare that switched it.
        vel::selectLanguage(1);
    }
    // The new-window and duplicate commands must each launch once: the first with no arguments,
    // the second with the most recent study's path.
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_TRUE(launched[0].isEmpty());
    EXPECT_EQ(launched[1], QStringList{QString::fromStdString(vel::loadRecent().front().string())});

    vel::runCommand(window_->dispatcher(), cmd::kExit);
    QApplication::processEvents();
    EXPECT_FALSE(window_->isVisible());
}

// Identifiers that only open a menu, items shown unavailable, and numbers outside the table do
// nothing and say nothing.
TEST_F(CommandsWindowTest, MenuOnlyUnavailableAndUnknownIdentifiersDoNothing) {
    // Menu-only ids, unavailable ids, 0, a negative number and numbers outside the table all still
    // return true but must change nothing, say nothing and open nothing.
    for (int id : {41001, 41007, 41010, 41021, 41606, 41612, 41671, 41672, 41673, 41674, 0, -5, 41699, 41707,
                   41910, 99999}) {
        SCOPED_TRACE(id);
        startingState();
        const Snapshot before = snapshot();
        EXPECT_TRUE(vel::runCommand(window_->dispatcher(), id));
        QApplication::processEvents();
        EXPECT_EQ(describe(snapshot()), describe(before));
        EXPECT_EQ(window_->statusState().message.toStdString(), "");
        EXPECT_TRUE(watch_.take().empty());
    }
}

TEST_F(CommandsWindowTest, SyncButtonAndSyncSeriesDifferWhenSomeFlagsAreOn) {
    struct Case {
        int id;
        unsigned before, after;
    };
    // Each case sets its own starting flags, so the cases do not depend on each other. For
    // example, from flags 2, 41008 clears to 0 while 41680 sets 7.
    for (const Case& c :
         {Case{41008, 7, 0}, Case{41008, 2, 0}, Case{41008, 0, 7}, Case{41680, 7, 0}, Case{41680, 2, 7},
          Case{41680, 0, 7}, Case{41621, 7, 6}, Case{41622, 0, 2}, Case{41623, 4, 0}}) {
        SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.before));
        state_.viewer.view.sync = c.before;
        vel::runCommand(window_->dispatcher(), c.id);
        EXPECT_EQ(state_.viewer.view.sync, c.after);
    }
}

TEST_F(CommandsWindowTest, ToolbarCommandsReportTheirButtonInTheLanguageInForce) {
    vel::runCommand(window_->dispatcher(), 41013);
    EXPECT_EQ(window_->statusState().message.toStdString(), "Pressed: Zoom");
    // The status text must come from the language in force when the command runs, not from the
    // language at startup.
    vel::selectLanguage(0);
    vel::runCommand(window_->dispatcher(), 41016);
    EXPECT_EQ(window_->statusState().message.toStdString(), "Нажато: Кино");
    // Toggles cine back off after the second command, whose status names the cine button.
    window_->toggleCine();
    for (int id : {41008, 41601}) { // the sync button and the menu's open command report nothing
        window_->setStatusMessage({});
        vel::runCommand(window_->dispatcher(), id);
        EXPECT_EQ(window_->statusState().message.toStdString(), "");
    }
}

TEST_F(CommandsWindowTest, ToolCommandsCancelTheMeasurementInProgress) {
    window_->setTool(vel::toolLength);
    QWidget* vp = window_->viewport().widget();
    const QPoint c = vp->rect().center();
    // Pressing and moving with the length tool leaves a measurement pending, which the tool
    // command must then drop.
    testing_support::mouse(*vp, QEvent::MouseButtonPress, c);
    testing_support::mouse(*vp, QEvent::MouseMove, c + QPoint(30, 0));
    ASSERT_TRUE(state_.viewer.measures.pending());
    vel::runCommand(window_->dispatcher(), 41652);
    EXPECT_EQ(state_.viewer.view.tool, 7);
    EXPECT_FALSE(state_.viewer.measures.pending());
    // Releases the mouse button, so the viewport is not left with a press in progress.
    testing_support::mouse(*vp, QEvent::MouseButtonRelease, c + QPoint(30, 0));
}

} // namespace
