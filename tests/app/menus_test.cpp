// Toolbar drop-down menus, tool-button menus and the viewport's context menu.

#include "app/context_menu.h"
#include "app/menus.h"
#include "app/theme.h"
#include "load/text_table.h"

#include "app_data_env.h"
#include "fake_command_host.h"

namespace {

using testing_support::FakeCommandHost;
using vel::Menu;
using vel::MenuItem;

struct LanguageGuard {
    int saved = vel::language();
    ~LanguageGuard() { vel::selectLanguage(saved); }
};

std::vector<int> ids(const Menu& menu) {
    std::vector<int> out;
    for (const MenuItem& m : menu)
        if (m.kind == MenuItem::Kind::command) out.push_back(m.id);
    return out;
}

const MenuItem& submenu(const Menu& menu, std::string_view title) {
    for (const MenuItem& m : menu)
        if (m.kind == MenuItem::Kind::submenu && m.text == title) return m;
    throw std::runtime_error("no submenu " + std::string(title));
}

TEST(ToolbarMenus, HoldTheirCommandsInOrder) {
    FakeCommandHost host;
    struct Case {
        int button;
        std::vector<int> expected;
    };
    for (const Case& c :
         {Case{41004, {41004, 41606}}, Case{41005, {41005, 41607, 41608, 41669, 41609}},
          Case{41006, {41610, 41611}},
          Case{41007, {41613, 41614, 41615, 41616, 0, 0, 41617, 41618, 41619, 41681, 41022, 41620}},
          Case{41008, {41680, 41621, 41622, 41623}}, Case{41009, {41682, 41624, 41625, 41626, 41627, 41628}},
          Case{41010, {41629, 41630, 41631, 41632, 41633, 41634, 41635, 41636}},
          Case{41011, {41637, 41676, 41641, 41677, 41639, 41640, 41678, 41638, 41643, 41679}},
          Case{41013, {41644, 41645, 41646, 41647, 41648, 41649, 41650}},
          Case{41014, {41651, 41652, 41653, 41656, 41657, 41659, 41660, 41654, 41655, 41658, 41661}},
          Case{41015, {41662, 41663, 41664, 41665, 41666}}, Case{41017, {41685, 41684, 41683, 41668}},
          Case{41021, {41670, 41671, 41672, 41673, 41675}}, Case{41016, {}}, Case{41022, {}}}) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(ids(vel::toolbarMenu(host, c.button)), c.expected);
    }
}

TEST(ToolbarMenus, MarkTheStateInForce) {
    FakeCommandHost host;
    host.layoutIndex = 3;
    host.sync = 5;
    host.preset = 2;
    host.currentTool = 16;
    host.flags[vel::ViewFlag::cornerTexts] = false;
    struct Case {
        int button;
        int item;
        bool checked;
    };
    for (const Case& c : {Case{41007, 41616, true}, Case{41007, 41613, false}, Case{41007, 41619, true},
                          Case{41008, 41680, false}, Case{41008, 41621, true}, Case{41008, 41622, false},
                          Case{41008, 41623, true}, Case{41011, 41639, true}, Case{41011, 41637, false},
                          Case{41014, 41658, true}, Case{41014, 41651, false}, Case{41009, 41627, true},
                          Case{41009, 41625, true}, Case{41009, 41624, false}}) {
        SCOPED_TRACE(std::to_string(c.button) + "/" + std::to_string(c.item));
        const Menu menu = vel::toolbarMenu(host, c.button);
        const MenuItem* item = vel::findMenuItem(menu, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->checked, c.checked);
    }
}

TEST(ToolbarMenus, ShowShortcutLabelsAndUnavailableItems) {
    LanguageGuard guard;
    vel::selectLanguage(1);
    FakeCommandHost host;
    const Menu open = vel::toolbarMenu(host, 41002);
    EXPECT_EQ(vel::findMenuItem(open, 41601)->shortcut, "Ctrl+O");
    EXPECT_EQ(vel::findMenuItem(open, 41601)->text, "Open DICOM files…");
    EXPECT_FALSE(vel::findMenuItem(open, 41604)->enabled);
    EXPECT_FALSE(vel::findMenuItem(open, 41605)->enabled);
    const Menu mpr = vel::toolbarMenu(host, 41017);
    EXPECT_EQ(vel::findMenuItem(mpr, 41685)->text, "1 Axial — single view");
    EXPECT_EQ(vel::findMenuItem(mpr, 41668)->text, "4 MPR — три проекции");
}

TEST(ToolbarMenus, OpenMenuListsRecentPaths) {
    FakeCommandHost host;
    host.recent = 12;
    const Menu m = vel::toolbarMenu(host, 41002);
    EXPECT_NE(vel::findMenuItem(m, 41909), nullptr);
    EXPECT_EQ(vel::findMenuItem(m, 41910), nullptr);
    host.recent = 0;
    EXPECT_EQ(vel::toolbarMenu(host, 41002).size(), 7u);
}

TEST(ToolbarMenus, LanguageAndThemeSubmenusMarkTheCurrentOne) {
    LanguageGuard guard;
    vel::selectLanguage(7);
    vel::applyTheme(3);
    FakeCommandHost host;
    const auto helpMenu = vel::toolbarMenu(host, 41021); // the submenus below refer into it
    const MenuItem& langs = submenu(helpMenu, vel::lookupText("pickLang"));
    ASSERT_EQ(langs.items.size(), 10u);
    EXPECT_EQ(langs.items[7].text, "it");
    EXPECT_TRUE(langs.items[7].checked);
    EXPECT_FALSE(langs.items[0].checked);
    const auto openMenu = vel::toolbarMenu(host, 41001);
    const MenuItem& themes = submenu(openMenu, vel::lookupText("theme"));
    ASSERT_EQ(themes.items.size(), 7u);
    EXPECT_EQ(themes.items[3].id, 41703);
    EXPECT_TRUE(themes.items[3].checked);
    vel::applyTheme(0);
}

TEST(ShowMenu, RunsTheChosenItem) {
    FakeCommandHost host;
    host.menuChoices = {41616};
    vel::showMenu(host, 41007, {0, 0});
    EXPECT_EQ(host.layoutIndex, 3);
}

TEST(ShowMenu, DismissedMenuChangesNothing) {
    for (int button : {41001, 41002, 41004, 41005, 41006, 41007, 41008, 41009, 41010, 41011, 41013, 41014,
                       41015, 41017, 41021}) {
        SCOPED_TRACE(button);
        FakeCommandHost host;
        const auto flags = host.flags;
        vel::showMenu(host, button, {0, 0});
        EXPECT_EQ(host.shownMenus.size(), 1u);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.flags, flags);
        EXPECT_EQ(host.refreshes, 0);
    }
}

TEST(ShowMenu, UnavailableItemsCannotRun) {
    FakeCommandHost host;
    host.menuChoices = {41604};
    vel::showMenu(host, 41002, {0, 0});
    EXPECT_TRUE(host.calls.empty());
}

TEST(ToolMenus, OfferEveryToolAndMarkTheCurrentOne) {
    FakeCommandHost host;
    host.currentTool = 13;
    EXPECT_EQ(ids(vel::toolMenu(host, vel::kToolMenuBrowse)), (std::vector<int>{100, 101, 102, 103}));
    const Menu measure = vel::toolMenu(host, vel::kToolMenuMeasure);
    EXPECT_EQ(ids(measure), (std::vector<int>{104, 105, 106, 107, 108, 109, 110, 111, 112, 300}));
    EXPECT_TRUE(vel::findMenuItem(measure, 300)->checked);
    EXPECT_EQ(ids(vel::toolMenu(host, vel::kToolMenuPresets)),
              (std::vector<int>{220, 221, 222, 223, 224, 225}));
}

TEST(ToolMenus, ChoosingSetsTheToolOrThePreset) {
    struct Case {
        int group;
        int item;
        int tool;
        const char* call;
    };
    for (const Case& c : {Case{1, 112, 12, ""}, Case{1, 300, 13, ""}, Case{0, 103, 3, ""},
                          Case{2, 221, 0, "setWindow -600 1500"}}) {
        SCOPED_TRACE(c.item);
        FakeCommandHost host;
        host.measuring = true;
        host.menuChoices = {c.item};
        vel::showToolMenu(host, c.group, {0, 0});
        EXPECT_EQ(host.currentTool, c.tool);
        if (*c.call)
            EXPECT_TRUE(host.called(c.call));
        else
            EXPECT_FALSE(host.measuring);
    }
}

TEST(ContextMenu, HoldsItsSubmenus) {
    LanguageGuard guard;
    vel::selectLanguage(1);
    FakeCommandHost host;
    host.cine = true;
    host.maskState.brushRadius = 7;
    const Menu m = vel::contextMenu(host);
    EXPECT_EQ(submenu(m, "Tools").items.size(), 12u);
    EXPECT_EQ(ids(submenu(m, "Image").items), (std::vector<int>{200, 201, 202, 203, 204, 205}));
    EXPECT_EQ(submenu(m, "Window").items.size(), 6u);
    EXPECT_EQ(submenu(m, "Layout").items[3].text, "2×3");
    EXPECT_EQ(submenu(m, "Theme").items.size(), 7u);
    EXPECT_EQ(submenu(m, "Interface language").items.size(), 10u);
    const MenuItem& mask = submenu(m, "Mask (NIfTI)");
    EXPECT_EQ(ids(mask.items),
              (std::vector<int>{289, 293, 298, 299, 300, 301, 292, 286, 287, 288, 295, 296, 290}));
    EXPECT_EQ(vel::findMenuItem(mask.items, 300)->text, "Brush radius: 10");
    EXPECT_TRUE(vel::findMenuItem(mask.items, 300)->checked);
    EXPECT_FALSE(vel::findMenuItem(mask.items, 299)->checked);
    EXPECT_TRUE(vel::findMenuItem(m, 250)->checked);
    EXPECT_EQ(ids(submenu(m, "Derived").items), (std::vector<int>{260, 261, 262}));
}

TEST(ContextMenu, LayoutItemMatchesTheToolbarLayoutMenu) {
    FakeCommandHost fromContext, fromToolbar;
    fromContext.menuChoices = {243};
    vel::showContextMenu(fromContext, {0, 0});
    fromToolbar.menuChoices = {41616};
    vel::showMenu(fromToolbar, 41007, {0, 0});
    EXPECT_EQ(fromContext.layoutIndex, 3);
    EXPECT_EQ(fromToolbar.layoutIndex, 3);
    EXPECT_EQ(fromContext.calls, fromToolbar.calls);
}

TEST(ContextMenu, ItemsRunTheirOperations) {
    testing_support::TempAppData appData;
    LanguageGuard guard;
    struct Case {
        int item;
        const char* call;
    };
    for (const Case& c :
         {Case{200, "imageOp 0"}, Case{201, "imageOp 1"}, Case{202, "imageOp 2"}, Case{203, "imageOp 3"},
          Case{204, "imageOp 4"}, Case{205, "imageOp 5"}, Case{224, "setWindow 50 400"},
          Case{250, "toggleCine"}, Case{260, "openDerived 260"}, Case{262, "openDerived 262"},
          Case{289, "runMaskItem 289"}, Case{301, "runMaskItem 301"}, Case{290, "runMaskItem 290"},
          Case{41592, "repaintAll"}}) {
        SCOPED_TRACE(c.item);
        FakeCommandHost host;
        host.menuChoices = {c.item};
        vel::showContextMenu(host, {0, 0});
        EXPECT_TRUE(host.called(c.call));
    }
    EXPECT_EQ(vel::language(), 2);
}

TEST(ContextMenu, FusionNeedsTwoSeries) {
    LanguageGuard guard;
    vel::selectLanguage(1);
    FakeCommandHost host;
    host.series = 1;
    vel::runContextItem(host, 261);
    EXPECT_TRUE(host.called("warning Fusion…: Fusion needs at least two open series."));
    EXPECT_FALSE(host.called("openDerived 261"));
}

TEST(ContextMenu, DismissedMenuChangesNothing) {
    FakeCommandHost host;
    vel::showContextMenu(host, {0, 0});
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.refreshes, 0);
}

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void collectTexts(const Menu& menu, std::vector<std::string>& out) {
    for (const MenuItem& m : menu) {
        out.push_back(m.text);
        collectTexts(m.items, out);
    }
}

// A text reaching the 47-character limit would have been cut: every item must stay below it.
TEST(MenuTexts, FitTheMenuInEveryLanguage) {
    LanguageGuard guard;
    FakeCommandHost host;
    host.recent = 0;
    for (int lang = 0; lang < vel::kLanguageCount; ++lang) {
        vel::selectLanguage(lang);
        std::vector<std::string> texts;
        for (int button : {41001, 41002, 41004, 41005, 41006, 41007, 41008, 41009, 41010, 41011, 41013, 41014,
                           41015, 41017, 41021})
            collectTexts(vel::toolbarMenu(host, button), texts);
        for (int group = 0; group < 3; ++group) collectTexts(vel::toolMenu(host, group), texts);
        collectTexts(vel::contextMenu(host), texts);
        for (const std::string& t : texts) {
            SCOPED_TRACE(std::string(vel::languageCodes()[size_t(lang)]) + ": " + t);
            EXPECT_LT(codePoints(t), vel::kMenuTextLimit);
        }
    }
}

} // namespace
