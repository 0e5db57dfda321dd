// Key presses of the main window, interpreted in their fixed order with the user's bindings.

#include "app/key_bindings.h"
#include "app/key_handling.h"
#include "app/virtual_keys.h"

#include "app_data_env.h"
#include "fake_command_host.h"

#include <QKeyEvent>

namespace {

using testing_support::FakeCommandHost;
using vel::KeyPress;
using vel::ViewFlag;

int rowOf(std::string_view command) {
    const auto commands = vel::keyCommands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (command == commands[i].name) return int(i);
    return -1;
}

class KeyHandlingTest : public ::testing::Test {
  protected:
    void SetUp() override { vel::loadKeyBindings(); }
    testing_support::TempAppData appData_;
};

KeyPress key(int k) { return {k, false, false, false}; }
KeyPress ctrl(int k) { return {k, true, false, false}; }
KeyPress shift(int k) { return {k, false, false, true}; }

TEST_F(KeyHandlingTest, DefaultKeysReachTheirOperations) {
    struct Case {
        const char* name;
        KeyPress press;
        const char* call;
    };
    for (const Case& c : {Case{"down", key(vel::vk::kDown), "stepFrame 1"},
                          Case{"up", key(vel::vk::kUp), "stepFrame -1"},
                          Case{"page down", key(vel::vk::kNext), "stepFrame 1"},
                          Case{"page up with ctrl", ctrl(vel::vk::kPrior), "stepFrame -1"},
                          Case{"right", key(vel::vk::kRight), "stepSeries 1"},
                          Case{"left", key(vel::vk::kLeft), "stepSeries -1"},
                          Case{"space", key(vel::vk::kSpace), "toggleCine"},
                          Case{"F1", key(vel::vk::kF1), "showHelp"},
                          Case{"F11", key(vel::vk::kF11), "toggleFullscreen"},
                          Case{"delete", key(vel::vk::kDelete), "deleteAllMeasurements"},
                          Case{"O", key('O'), "openFiles"},
                          Case{"ctrl S", ctrl('S'), "exportImage 0 file"},
                          Case{"plus key", key(0xBB), "imageOp 0"},
                          Case{"F12", key(vel::vk::kF12), ""},
                          Case{"1", key('1'), "showReformat 2"},
                          Case{"2", key('2'), "showReformat 1"},
                          Case{"3", key('3'), "showReformat 0"},
                          Case{"4", key('4'), "openMpr"},
                          Case{"shift C", shift('C'), "copyAll"},
                          Case{"ctrl N", ctrl('N'), "newWindow 0"},
                          Case{"ctrl shift N", {'N', true, false, true}, "newWindow 1"},
                          Case{"ctrl F11", ctrl(vel::vk::kF11), "editWindow"}}) {
        SCOPED_TRACE(c.name);
        FakeCommandHost host;
        EXPECT_TRUE(vel::handleKeyDown(host, c.press));
        if (*c.call) { EXPECT_TRUE(host.called(c.call)); }
    }
}

TEST_F(KeyHandlingTest, TogglesAndFixedKeysFlipSwitches) {
    struct Case {
        const char* name;
        KeyPress press;
        ViewFlag flag;
    };
    for (const Case& c :
         {Case{"tab", key(vel::vk::kTab), ViewFlag::cornerTexts},
          Case{"F2", key(vel::vk::kF2), ViewFlag::anonymised},
          Case{"M", key('M'), ViewFlag::measurementsHidden},
          Case{"F12", key(vel::vk::kF12), ViewFlag::annotations},
          Case{"X", key('X'), ViewFlag::crossReference},
          Case{"ctrl alt F3", {vel::vk::kF3, true, true, false}, ViewFlag::toolbar},
          Case{"ctrl alt F2", {vel::vk::kF2, true, true, false}, ViewFlag::seriesPanel},
          Case{"shift alt enter", {vel::vk::kReturn, false, true, true}, ViewFlag::distractionFree},
          Case{"ctrl shift alt enter", {vel::vk::kReturn, true, true, true}, ViewFlag::distractionFree}}) {
        SCOPED_TRACE(c.name);
        FakeCommandHost host;
        const bool before = host.flags[c.flag];
        EXPECT_TRUE(vel::handleKeyDown(host, c.press));
        EXPECT_EQ(host.flags[c.flag], !before);
    }
}

TEST_F(KeyHandlingTest, ToolKeysSetToolsAndIgnoreShift) {
    struct Case {
        KeyPress press;
        int tool;
    };
    for (const Case& c :
         {Case{key('W'), 1}, Case{key('Z'), 2}, Case{key('P'), 3}, Case{key('L'), 4}, Case{key('E'), 7},
          Case{key('R'), 8}, Case{key('A'), 5}, Case{key('C'), 6}, Case{key('V'), 10}, Case{key('F'), 11},
          Case{shift('W'), 1}, Case{key('D'), 16}, Case{key('G'), 14}, Case{key('Q'), 17}}) {
        SCOPED_TRACE(c.press.key);
        FakeCommandHost host;
        EXPECT_TRUE(vel::handleKeyDown(host, c.press));
        EXPECT_EQ(host.currentTool, c.tool);
    }
}

TEST_F(KeyHandlingTest, UnboundKeysDoNothing) {
    for (KeyPress press : {key('S'), ctrl('W'), key('K'), {'X', false, true, false}, ctrl('1'), key(0x7C)}) {
        SCOPED_TRACE(press.key);
        FakeCommandHost host;
        EXPECT_FALSE(vel::handleKeyDown(host, press));
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.currentTool, 0);
    }
}

TEST_F(KeyHandlingTest, ReboundFrameKeyFreesDownButNotPageDown) {
    vel::setKeyBinding(rowOf("frame:next"), 'N', false);
    FakeCommandHost host;
    vel::handleKeyDown(host, key(vel::vk::kDown));
    EXPECT_FALSE(host.called("stepFrame 1"));
    vel::handleKeyDown(host, key('N'));
    EXPECT_TRUE(host.called("stepFrame 1"));
    FakeCommandHost other;
    vel::handleKeyDown(other, key(vel::vk::kNext));
    EXPECT_TRUE(other.called("stepFrame 1"));
}

TEST_F(KeyHandlingTest, F11TogglesFullScreenNotNegative) {
    FakeCommandHost host;
    vel::handleKeyDown(host, key(vel::vk::kF11));
    EXPECT_TRUE(host.called("toggleFullscreen"));
    EXPECT_FALSE(host.called("imageOp 1"));
    vel::setKeyBinding(rowOf("op:fullscreen"), vel::vk::kF11, true);
    FakeCommandHost rebound;
    vel::handleKeyDown(rebound, key(vel::vk::kF11));
    EXPECT_TRUE(rebound.called("imageOp 1"));
}

TEST_F(KeyHandlingTest, CineNeedsASeries) {
    FakeCommandHost host;
    host.series = 0;
    EXPECT_FALSE(vel::handleKeyDown(host, key(vel::vk::kSpace)));
    EXPECT_FALSE(host.cine);
}

TEST_F(KeyHandlingTest, EscapeLeavesFullScreenThenCancelsThenDeletes) {
    FakeCommandHost host;
    host.flags[ViewFlag::fullscreen] = true;
    host.measuring = true;
    vel::handleKeyDown(host, key(vel::vk::kEscape));
    EXPECT_EQ(host.calls, std::vector<std::string>{"toggleFullscreen"});
    vel::handleKeyDown(host, key(vel::vk::kEscape));
    EXPECT_EQ(host.calls.back(), "cancelMeasurement");
    vel::handleKeyDown(host, key(vel::vk::kEscape));
    EXPECT_EQ(host.calls.back(), "deleteLastMeasurement");
}

TEST_F(KeyHandlingTest, EnterAndBackspaceWorkOnThePolygonInProgress) {
    FakeCommandHost host;
    host.polygon = true;
    vel::handleKeyDown(host, key(vel::vk::kBack));
    EXPECT_EQ(host.calls.back(), "removeLastPolygonPoint");
    vel::handleKeyDown(host, key(vel::vk::kReturn));
    EXPECT_EQ(host.calls.back(), "finishPolygon");
    vel::handleKeyDown(host, key(vel::vk::kBack));
    EXPECT_EQ(host.calls.back(), "deleteLastMeasurement");
    EXPECT_FALSE(vel::handleKeyDown(host, key(vel::vk::kReturn)));
}

TEST_F(KeyHandlingTest, BTogglesMaskEditingOnlyWithAMask) {
    FakeCommandHost host;
    vel::handleKeyDown(host, key('B'));
    EXPECT_EQ(host.status, vel::kNoMaskStatus);
    EXPECT_FALSE(host.maskState.editMode);
    host.mask = true;
    vel::handleKeyDown(host, key('B'));
    EXPECT_TRUE(host.maskState.editMode);
    EXPECT_EQ(host.status, vel::kMaskEditOnStatus);
    vel::handleKeyDown(host, key('B'));
    EXPECT_FALSE(host.maskState.editMode);
    EXPECT_EQ(host.status, vel::kMaskEditOffStatus);
}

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
