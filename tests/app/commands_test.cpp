// The command dispatcher: every identifier of the command table and what it does to the viewer.

#include "app/commands.h"
#include "app/settings.h"
#include "app/theme.h"
#include "load/text_table.h"

#include "app_data_env.h"
#include "fake_command_host.h"

#include <functional>

namespace {

using testing_support::FakeCommandHost;
using vel::ViewFlag;

// Restores the language on scope exit, so a test that switches language cannot change later tests.
struct LanguageGuard {
    int saved = vel::language();
    ~LanguageGuard() { vel::selectLanguage(saved); }
};

// Identifiers whose whole effect is one recorded operation.
TEST(RunCommand, OperationsReachTheViewer) {
    // Points the settings folder at a temporary one for commands that store settings.
    testing_support::TempAppData appData;
    struct Case {
        int id;
        const char* expected;
    };
    // Several identifiers share an operation: 41002, 41601 and 41603 all record openFiles, and
    // 41637 and 41678 both record setWindow 40 400. The arguments are part of the recorded call.
    for (const Case& c : {Case{41002, "openFiles"},
                          Case{41003, "openLink"},
                          Case{41004, "openPacs"},
                          Case{41005, "exportImage 0 file"},
                          Case{41006, "print view"},
                          Case{41015, "imageOp 2"},
                          Case{41016, "toggleCine"},
                          Case{41018, "open3d"},
                          Case{41022, "toggleFullscreen"},
                          Case{41030, "openDisc"},
                          Case{41600, "quit"},
                          Case{41601, "openFiles"},
                          Case{41602, "openFolder"},
                          Case{41603, "openFiles"},
                          Case{41604, "newWindow 0"},
                          Case{41605, "newWindow 1"},
                          Case{41607, "exportImage 1 file"},
                          Case{41609, "copyAll"},
                          Case{41610, "print view"},
                          Case{41611, "print window"},
                          Case{41617, "closeActivePane"},
                          Case{41618, "closeAllPanes"},
                          Case{41628, "showTags"},
                          Case{41629, "stepFrame -1"},
                          Case{41630, "stepFrame 1"},
                          Case{41631, "stepFrame -10"},
                          Case{41632, "stepFrame 10"},
                          Case{41633, "stepSeries -1"},
                          Case{41634, "stepSeries 1"},
                          Case{41635, "setFrame 0"},
                          Case{41636, "setFrame 19"},
                          Case{41637, "setWindow 40 400"},
                          Case{41638, "setWindow -600 1500"},
                          Case{41639, "setWindow 300 2000"},
                          Case{41640, "setWindow 40 80"},
                          Case{41641, "setWindow 50 400"},
                          Case{41642, "setWindow 60 160"},
                          Case{41643, "imageOp 1"},
                          Case{41644, "imageOp 0"},
                          Case{41645, "setZoom 100"},
                          Case{41646, "setZoom 200"},
                          Case{41647, "setZoom 400"},
                          Case{41648, "setZoom 800"},
                          Case{41649, "setZoom -1"},
                          Case{41650, "setZoom -2"},
                          Case{41662, "imageOp 3"},
                          Case{41663, "imageOp 2"},
                          Case{41664, "imageOp 4"},
                          Case{41665, "imageOp 5"},
                          Case{41666, "imageOp 6"},
                          Case{41667, "openMpr"},
                          Case{41668, "openMpr"},
                          Case{41669, "exportImage 0 clipboard"},
                          Case{41670, "showHelp"},
                          Case{41675, "showAbout"},
                          Case{41676, "autoWindow"},
                          Case{41677, "setWindow 300 600"},
                          Case{41678, "setWindow 40 400"},
                          Case{41679, "editWindow"},
                          Case{41683, "showReformat 0"},
                          Case{41684, "showReformat 1"},
                          Case{41685, "showReformat 2"},
                          Case{41920, "mprGrid"},
                          Case{41921, "openDisc"}}) {
        SCOPED_TRACE(c.id);
        // A fresh host per case keeps calls and refresh counts from one identifier out of the
        // next.
        FakeCommandHost host;
        EXPECT_TRUE(vel::runCommand(host, c.id));
        // Each identifier must be handled, record its operation and ask for exactly one refresh.
        EXPECT_TRUE(host.called(c.expected));
        EXPECT_EQ(host.refreshes, 1);
    }
}

TEST(RunCommand, TogglesFlipTheViewerSwitches) {
    struct Case {
        int id;
        ViewFlag flag;
    };
    for (const Case& c : {Case{41009, ViewFlag::cornerTexts}, Case{41627, ViewFlag::cornerTexts},
                          Case{41608, ViewFlag::anonymised}, Case{41625, ViewFlag::anonymised},
                          Case{41619, ViewFlag::seriesPanel}, Case{41620, ViewFlag::distractionFree},
                          Case{41624, ViewFlag::crossReference}, Case{41040, ViewFlag::crossReference},
                          Case{41626, ViewFlag::measurementsHidden}, Case{41681, ViewFlag::toolbar},
                          Case{41682, ViewFlag::annotations}}) {
        SCOPED_TRACE(c.id);
        FakeCommandHost host;
        const bool before = host.flags[c.flag];
        // Running a toggle twice must flip the flag and then restore it. Pairs such as 41009 and
        // 41627 share one flag.
        vel::runCommand(host, c.id);
        EXPECT_EQ(host.flags[c.flag], !before);
        vel::runCommand(host, c.id);
        EXPECT_EQ(host.flags[c.flag], before);
    }
}

TEST(RunCommand, ToolCommandsSetTheirTools) {
    struct Case {
        int id;
        int tool;
    };
    for (const Case& c :
         {Case{41011, 1}, Case{41012, 3}, Case{41013, 2}, Case{41014, 4}, Case{41651, 4}, Case{41652, 7},
          Case{41653, 8}, Case{41654, 14}, Case{41655, 15}, Case{41656, 5}, Case{41657, 6}, Case{41658, 16},
          Case{41659, 9}, Case{41660, 11}, Case{41661, 17}}) {
        SCOPED_TRACE(c.id);
        FakeCommandHost host;
        // Measuring starts on, and every tool command must turn it off. The tools do not follow
        // identifier order, and 41014 and 41651 both pick tool 4.
        host.measuring = true;
        vel::runCommand(host, c.id);
        EXPECT_EQ(host.currentTool, c.tool);
        EXPECT_FALSE(host.measuring);
    }
}

TEST(RunCommand, LayoutCommandsSelectTheirLayout) {
    for (int i = 0; i < 4; ++i) {
        FakeCommandHost host;
        // 41613 … 41616 pick layouts 0 … 3 in order.
        vel::runCommand(host, 41613 + i);
        EXPECT_EQ(host.layoutIndex, i);
    }
}

TEST(RunCommand, SyncButtonAndSyncSeriesDifferWhenSomeFlagsAreOn) {
    struct Case {
        int id;
        unsigned before, after;
    };
    // 41008 clears any nonzero sync and sets 7 from 0, while 41680 clears only from 7 and
    // otherwise sets 7. In these cases 41621, 41622 and 41623 each change one bit, of value 1, 2
    // and 4.
    for (const Case& c :
         {Case{41008, 7, 0}, Case{41008, 2, 0}, Case{41008, 0, 7}, Case{41680, 7, 0}, Case{41680, 2, 7},
          Case{41680, 0, 7}, Case{41621, 7, 6}, Case{41622, 0, 2}, Case{41623, 4, 0}}) {
        SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.before));
        FakeCommandHost host;
        host.sync = c.before;
        vel::runCommand(host, c.id);
        EXPECT_EQ(host.sync, c.after);
    }
}

TEST(RunCommand, SortCommandsResort) {
    struct Case {
        int id;
        int mode;
    };
    for (const Case& c : {Case{41689, 0}, Case{41690, 1}, Case{41686, 2}, Case{41687, 3}}) {
        FakeCommandHost host;
        // 3 - mode never equals mode, so a passing check proves the command set the value.
        host.sort = 3 - c.mode;
        vel::runCommand(host, c.id);
        EXPECT_EQ(host.sort, c.mode);
        EXPECT_TRUE(host.called("resortSeries"));
    }
    FakeCommandHost host;
    vel::runCommand(host, 41688);
    EXPECT_FALSE(host.flags[ViewFlag::sortAscending]);
    EXPECT_TRUE(host.called("resortSeries"));
}

TEST(RunCommand, ToolbarCommandsReportTheirButton) {
    LanguageGuard guard;
    vel::selectLanguage(1);
    struct Case {
        int id;
        const char* status;
    };
    for (const Case& c :
         {Case{41002, "Pressed: Открыть"}, Case{41009, "Pressed: Аннотации"}, Case{41013, "Pressed: Масштаб"},
          Case{41040, "Pressed: Прицел"}, Case{41019, "Not available in this version"},
          Case{41020, "Not available in this version"}, Case{41008, ""}, Case{41030, ""}, Case{41601, ""}}) {
        SCOPED_TRACE(c.id);
        FakeCommandHost host;
        vel::runCommand(host, c.id);
        EXPECT_EQ(host.status, c.status);
    }
    // Under language 0 the prefix changes.
    vel::selectLanguage(0);
    FakeCommandHost host;
    vel::runCommand(host, 41016);
    EXPECT_EQ(host.status, "Нажато: Кино");
}

TEST(RunCommand, LanguageCommandsSwitchAndStoreTheLanguage) {
    testing_support::TempAppData appData;
    LanguageGuard guard;
    FakeCommandHost host;
    // 41590 plus an index picks that language; index 4 is stored under "lang" as "fr" and causes a
    // full repaint.
    vel::runCommand(host, 41590 + 4);
    EXPECT_EQ(vel::language(), 4);
    EXPECT_EQ(vel::readUiSetting("lang"), "fr");
    EXPECT_TRUE(host.called("repaintAll"));
}

TEST(RunCommand, ThemeCommandsApplyAndStoreTheTheme) {
    testing_support::TempAppData appData;
    FakeCommandHost host;
    // 41700 plus an index applies that theme and stores the index as text.
    vel::runCommand(host, 41700 + 5);
    EXPECT_EQ(vel::currentThemeIndex(), 5);
    EXPECT_EQ(vel::readUiSetting("theme"), "5");
    // Theme 0 is applied again so the global theme does not carry into later tests.
    vel::applyTheme(0);
}

TEST(RunCommand, RecentEntriesOpenOnlyWhenListed) {
    FakeCommandHost host;
    host.recent = 3;
    // Only three recent entries are listed, so 41902 opens entry 2 while 41903 would ask for entry
    // 3 and does nothing.
    vel::runCommand(host, 41902);
    vel::runCommand(host, 41903);
    EXPECT_TRUE(host.called("openRecent 2"));
    EXPECT_FALSE(host.called("openRecent 3"));
}

TEST(RunCommand, MenuOnlyUnavailableAndUnknownIdentifiersDoNothing) {
    // These identifiers still return true, yet they record no call, change no flag and set no
    // status. The list includes zero, a negative number, and values near the language and theme
    // ranges such as 41699 and 41707.
    for (int id : {41001, 41007, 41010, 41021, 41606, 41612, 41671, 41672, 41673, 41674, 0, -5, 41699, 41707,
                   41910, 99999}) {
        SCOPED_TRACE(id);
        FakeCommandHost host;
        const auto flagsBefore = host.flags;
        EXPECT_TRUE(vel::runCommand(host, id));
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.flags, flagsBefore);
        EXPECT_EQ(host.status, "");
    }
}

TEST(RunCommand, MprButtonOpensItsMenuUnderTheButton) {
    FakeCommandHost host;
    // The preset choice answers the menu, so 41017 shows one menu and then runs 41684, recording
    // showReformat 1.
    host.menuChoices = {41684};
    vel::runCommand(host, 41017);
    ASSERT_EQ(host.shownMenus.size(), 1u);
    EXPECT_TRUE(host.called("showReformat 1"));
}

} // namespace
