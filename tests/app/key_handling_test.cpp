// Key presses of the real main window, interpreted in their fixed order with the user's bindings.

#include "app/key_bindings.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "app/virtual_keys.h"

#include "window_test.h"

#include <QKeyEvent>

namespace {

using vel::KeyPress;
namespace cmd = vel::cmd;
namespace keycmd = vel::keycmd;

// Returns the row of a named command in the key-command table by a linear scan, because
// setKeyBinding takes a row rather than a name; an unknown name gives -1.
int rowOf(std::string_view command) {
    const auto commands = vel::keyCommands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (command == commands[i].name) return int(i);
    return -1;
}

// The three flags of a KeyPress are ctrl, alt and shift, in that order, as the cases labelled
// "ctrl shift N" ({'N', true, false, true}) and "ctrl alt F3" ({kF3, true, true, false}) show.
KeyPress key(int k) { return {k, false, false, false}; }
KeyPress ctrl(int k) { return {k, true, false, false}; }
KeyPress shift(int k) { return {k, false, false, true}; }

class KeyHandlingTest : public testing_support::LoadedWindowTest {
  protected:
    // Key bindings are loaded first, before the base fixture sets up its window, so they are in
    // place before any window exists.
    void SetUp() override {
        vel::loadKeyBindings();
        LoadedWindowTest::SetUp();
    }

    // Runs the key through the window's dispatcher and returns whether handleKeyDown claimed it;
    // processEvents then lets anything the command posted run, so the checks that follow see its
    // effects.
    bool press(const KeyPress& k) {
        const bool handled = vel::handleKeyDown(window_->dispatcher(), k);
        QApplication::processEvents();
        return handled;
    }
    // Only resolves the key to a command id in the window's command table, without running it, so
    // the window's state is left as it was.
    int command(const KeyPress& k) const { return vel::commandForKey(window_->commands(), k); }
    size_t measurements() const { return state_.viewer.measures.records().size(); }
    // A press and release at one point with no move between them, which the polygon tests use to
    // add one vertex per call.
    void click(QPoint p) {
        QWidget* vp = window_->viewport().widget();
        testing_support::mouse(*vp, QEvent::MouseButtonPress, p);
        testing_support::mouse(*vp, QEvent::MouseButtonRelease, p);
    }
};

// The command each default key runs; what each command does is checked on the window by
// commands_window_test.
TEST_F(KeyHandlingTest, DefaultKeysReachTheirCommands) {
    // Each row pairs a key with the command id it must resolve to; the name labels a failure
    // through SCOPED_TRACE.
    struct Case {
        const char* name;
        KeyPress press;
        int id;
    };
    // Down and page down reach the same command, and F11 and ctrl F11 reach different ones, so the
    // modifiers take part in the lookup; 0xBB is the code virtualKeyFromQt gives for the plus and
    // equals keys off the keypad, as the last test checks.
    for (const Case& c : {Case{"down", key(vel::vk::kDown), cmd::kNextImage},
                          Case{"up", key(vel::vk::kUp), cmd::kPrevImage},
                          Case{"page down", key(vel::vk::kNext), cmd::kNextImage},
                          Case{"page up with ctrl", ctrl(vel::vk::kPrior), cmd::kPrevImage},
                          Case{"right", key(vel::vk::kRight), cmd::kNextSeries},
                          Case{"left", key(vel::vk::kLeft), cmd::kPrevSeries},
                          Case{"space", key(vel::vk::kSpace), keycmd::kCine},
                          Case{"F1", key(vel::vk::kF1), cmd::kHelpWindow},
                          Case{"F11", key(vel::vk::kF11), keycmd::kFullscreen},
                          Case{"delete", key(vel::vk::kDelete), keycmd::kEraseAll},
                          Case{"O", key('O'), cmd::kOpenFiles},
                          Case{"ctrl S", ctrl('S'), keycmd::kExportPng},
                          Case{"plus key", key(0xBB), cmd::kZoomFit},
                          Case{"F12", key(vel::vk::kF12), cmd::kShowAnnotations},
                          Case{"1", key('1'), cmd::kAcquired},
                          Case{"2", key('2'), cmd::kSagittal},
                          Case{"3", key('3'), cmd::kCoronal},
                          Case{"4", key('4'), cmd::kMprThreePlanes},
                          Case{"B", key('B'), keycmd::kMaskEditing},
                          Case{"escape", key(vel::vk::kEscape), keycmd::kEscape},
                          Case{"backspace", key(vel::vk::kBack), keycmd::kBackspace},
                          Case{"shift C", shift('C'), cmd::kCopyAll},
                          Case{"ctrl N", ctrl('N'), cmd::kNewWindow},
                          Case{"ctrl shift N", {'N', true, false, true}, cmd::kDuplicateWindow},
                          Case{"ctrl F11", ctrl(vel::vk::kF11), cmd::kCustomWindow}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(command(c.press), c.id);
    }
}

TEST_F(KeyHandlingTest, TogglesAndFixedKeysFlipSwitches) {
    struct Case {
        const char* name;
        KeyPress press;
        bool* flag;
    };
    // A reference, so the flag pointers in the cases point into the live state that the window
    // changes.
    vel::DisplaySwitches& d = state_.viewer.switches;
    for (const Case& c :
         {Case{"tab", key(vel::vk::kTab), &d.cornerTexts}, Case{"F2", key(vel::vk::kF2), &d.anonymised},
          Case{"M", key('M'), &d.measurementsHidden}, Case{"F12", key(vel::vk::kF12), &d.annotations},
          Case{"X", key('X'), &d.crossReference},
          Case{"ctrl alt F3", {vel::vk::kF3, true, true, false}, &state_.shell.toolbarShown},
          Case{"ctrl alt F2", {vel::vk::kF2, true, true, false}, &state_.shell.panelShown},
          Case{"shift alt enter", {vel::vk::kReturn, false, true, true}, &state_.shell.distractionFree},
          Case{
              "ctrl shift alt enter", {vel::vk::kReturn, true, true, true}, &state_.shell.distractionFree}}) {
        SCOPED_TRACE(c.name);
        // The flag is compared with its own earlier value, so the test holds whatever the defaults
        // are; both enter cases flip distractionFree, so the second one turns it back.
        const bool before = *c.flag;
        EXPECT_TRUE(press(c.press));
        EXPECT_EQ(*c.flag, !before);
    }
}

TEST_F(KeyHandlingTest, ToolKeysSetToolsAndIgnoreShift) {
    struct Case {
        KeyPress press;
        int tool;
    };
    // Tools are compared as plain ids; shift W must give the same tool as W, which shows that
    // shift is ignored for tool keys.
    for (const Case& c :
         {Case{key('W'), 1}, Case{key('Z'), 2}, Case{key('P'), 3}, Case{key('L'), 4}, Case{key('E'), 7},
          Case{key('R'), 8}, Case{key('A'), 5}, Case{key('C'), 6}, Case{key('V'), 10}, Case{key('F'), 11},
          Case{shift('W'), 1}, Case{key('D'), 16}, Case{key('G'), 14}, Case{key('Q'), 17}}) {
        SCOPED_TRACE(c.press.key);
        // Resetting to tool 0 before each press means that any tool seen afterwards was set by
        // that key alone.
        window_->setTool(0);
        EXPECT_TRUE(press(c.press));
        EXPECT_EQ(view().tool, c.tool);
    }
}

TEST_F(KeyHandlingTest, UnboundKeysDoNothing) {
    // Bound letters become unbound with other modifiers: ctrl S is bound but S alone is not, and
    // W, X and 1 are bound plain but not with ctrl or alt; each press must be refused and leave
    // everything as it was.
    for (KeyPress k : {key('S'), ctrl('W'), key('K'), {'X', false, true, false}, ctrl('1'), key(0x7C)}) {
        SCOPED_TRACE(k.key);
        // The cross-reference switch is captured because plain X flips it, and alt X must not.
        const bool cross = state_.viewer.switches.crossReference;
        EXPECT_FALSE(press(k));
        EXPECT_EQ(view().tool, 0);
        EXPECT_EQ(state_.viewer.switches.crossReference, cross);
        EXPECT_EQ(window_->statusState().message.toStdString(), "");
    }
}

// After frame:next is rebound to N, down stops moving the frame while page down still does: from
// frame 0, down leaves 0, N gives 1 and page down gives 2.
TEST_F(KeyHandlingTest, ReboundFrameKeyFreesDownButNotPageDown) {
    vel::setKeyBinding(rowOf("frame:next"), 'N', false);
    vel::setFrame(view(), state_.viewer.series, 0);
    press(key(vel::vk::kDown));
    EXPECT_EQ(view().currentFrame, 0);
    press(key('N'));
    EXPECT_EQ(view().currentFrame, 1);
    press(key(vel::vk::kNext));
    EXPECT_EQ(view().currentFrame, 2);
}

TEST_F(KeyHandlingTest, F11TogglesFullScreenNotNegative) {
    // A lambda, so each call reads the invert switch of the pane that is active at that moment.
    const auto inverted = [this] { return view().paneOps[size_t(view().activePane)].invert; };
    press(key(vel::vk::kF11));
    EXPECT_TRUE(state_.shell.fullscreen);
    EXPECT_FALSE(inverted());
    press(key(vel::vk::kF11));
    EXPECT_FALSE(state_.shell.fullscreen);
    // Once op:fullscreen is rebound, plain F11 reaches the negative (invert) command instead, and
    // full screen stays off.
    vel::setKeyBinding(rowOf("op:fullscreen"), vel::vk::kF11, true);
    press(key(vel::vk::kF11));
    EXPECT_TRUE(inverted());
    EXPECT_FALSE(state_.shell.fullscreen);
}

TEST_F(KeyHandlingTest, CineNeedsASeries) {
    // A window over an empty AppState has no series, so space must be refused there and cine must
    // not start.
    vel::AppState empty;
    vel::MainWindow bare(empty, false);
    bare.show();
    EXPECT_FALSE(vel::handleKeyDown(bare.dispatcher(), key(vel::vk::kSpace)));
    EXPECT_FALSE(empty.viewer.view.cineRunning);
    EXPECT_TRUE(press(key(vel::vk::kSpace)));
    EXPECT_TRUE(view().cineRunning);
    // Toggles the cine started above back off, so it does not go on running after the test.
    window_->toggleCine();
}

TEST_F(KeyHandlingTest, EscapeLeavesFullScreenThenCancelsThenDeletes) {
    QWidget* vp = window_->viewport().widget();
    const QPoint c = vp->rect().center();
    window_->setTool(vel::toolLength);
    testing_support::mouse(*vp, QEvent::MouseButtonPress, c); // one finished length...
    testing_support::mouse(*vp, QEvent::MouseMove, c + QPoint(40, 0));
    testing_support::mouse(*vp, QEvent::MouseButtonRelease, c + QPoint(40, 0));
    ASSERT_EQ(measurements(), 1u);
    testing_support::mouse(*vp, QEvent::MouseButtonPress, c + QPoint(0, 40)); // ...and one in progress
    testing_support::mouse(*vp, QEvent::MouseMove, c + QPoint(40, 40));
    ASSERT_TRUE(state_.viewer.measures.pending());
    // Full screen is entered last, so the first Escape has three things to undo; they come in this
    // order: full screen, then the pending length, then the newest finished measurement.
    window_->toggleFullscreen();
    press(key(vel::vk::kEscape));
    EXPECT_FALSE(state_.shell.fullscreen);
    EXPECT_TRUE(state_.viewer.measures.pending());
    press(key(vel::vk::kEscape));
    EXPECT_FALSE(state_.viewer.measures.pending());
    EXPECT_EQ(measurements(), 1u);
    press(key(vel::vk::kEscape));
    EXPECT_EQ(measurements(), 0u);
}

TEST_F(KeyHandlingTest, EnterAndBackspaceWorkOnThePolygonInProgress) {
    QWidget* vp = window_->viewport().widget();
    const QPoint c = vp->rect().center();
    window_->setTool(vel::toolClosedPolygon);
    // Four clicks on the corners of a 60-pixel square give four vertices.
    for (QPoint p : {c, c + QPoint(60, 0), c + QPoint(60, 60), c + QPoint(0, 60)}) click(p);
    ASSERT_TRUE(state_.viewer.measures.polygonPending());
    // Backspace removes the last vertex; three remain and the polygon is still pending.
    EXPECT_TRUE(press(key(vel::vk::kBack)));
    EXPECT_TRUE(state_.viewer.measures.polygonPending());
    // Enter closes the polygon into one record with a count of 3, that is 4 clicks minus the
    // vertex removed.
    EXPECT_TRUE(press(key(vel::vk::kReturn)));
    EXPECT_FALSE(state_.viewer.measures.polygonPending());
    ASSERT_EQ(measurements(), 1u);
    EXPECT_EQ(state_.viewer.measures.records()[0].count, 3);
    // With nothing pending, Enter is refused; the Backspace after it deletes the finished polygon,
    // which takes the count from 1 to 0.
    EXPECT_FALSE(press(key(vel::vk::kReturn)));
    press(key(vel::vk::kBack));
    EXPECT_EQ(measurements(), 0u);
}

TEST_F(KeyHandlingTest, BSaysThereIsNoMask) {
    EXPECT_TRUE(press(key('B')));
    // With no mask loaded, B is still claimed and reports this through the status line, using the
    // text looked up under maskNone.
    EXPECT_STREQ(window_->statusState().message.toUtf8().constData(), vel::lookupText("maskNone"));
}

// The keypad flag tells apart codes that share a Qt key: keypad plus gives 0x6B while main plus
// gives 0xBB. Backtab maps like Tab, ! maps to the code of the 1 key, and a key with no mapping
// gives 0.
TEST(VirtualKeys, QtKeysMapToWindowsCodes) {
    struct Case {
        int qt;
        bool keypad;
        int vk;
    };
    for (const Case& c : {Case{Qt::Key_A, false, 0x41},
                          Case{Qt::Key_Z, false, 0x5A},
                          Case{Qt::Key_0, false, 0x30},
                          Case{Qt::Key_5, true, 0x65},
                          Case{Qt::Key_F1, false, 0x70},
                          Case{Qt::Key_F12, false, 0x7B},
                          Case{Qt::Key_Space, false, 0x20},
                          Case{Qt::Key_Down, false, 0x28},
                          Case{Qt::Key_PageDown, false, 0x22},
                          Case{Qt::Key_Delete, false, 0x2E},
                          Case{Qt::Key_Tab, false, 0x09},
                          Case{Qt::Key_Backtab, false, 0x09},
                          Case{Qt::Key_Equal, false, 0xBB},
                          Case{Qt::Key_Plus, false, 0xBB},
                          Case{Qt::Key_Plus, true, 0x6B},
                          Case{Qt::Key_Minus, false, 0xBD},
                          Case{Qt::Key_Return, false, 0x0D},
                          Case{Qt::Key_Enter, true, 0x0D},
                          Case{Qt::Key_Escape, false, 0x1B},
                          Case{Qt::Key_Backspace, false, 0x08},
                          Case{Qt::Key_Exclam, false, 0x31},
                          Case{Qt::Key_Control, false, 0x11},
                          Case{0x0426 /* Cyrillic Tse */, false, 0}}) {
        SCOPED_TRACE(c.qt);
        EXPECT_EQ(vel::virtualKeyFromQt(c.qt, c.keypad), c.vk);
    }
}

} // namespace
