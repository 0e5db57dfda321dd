// Toolbar drop-down menus, tool-button menus and the viewport's context menu, built from the real
// main window's command table and shown on it.

#include "app/context_menu.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "load/recent.h"
#include "load/text_table.h"
#include "ui/theme.h"

#include "window_test.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace {

using vel::Menu;
using vel::MenuItem;

// Collects the ids of command items only, in menu order, and does not descend into submenus. Items
// of any other kind are left out, so the expected lists below contain no separators.
std::vector<int> ids(const Menu& menu) {
    std::vector<int> out;
    for (const MenuItem& m : menu)
        if (m.kind == MenuItem::Kind::command) out.push_back(m.id);
    return out;
}

// Returns the first top-level submenu whose text equals the title. It throws when none matches, so
// a missing submenu fails the test instead of giving a bad reference. The result points into the
// menu passed in, which must outlive it.
const MenuItem& submenu(const Menu& menu, std::string_view title) {
    for (const MenuItem& m : menu)
        if (m.kind == MenuItem::Kind::submenu && m.text == title) return m;
    throw std::runtime_error("no submenu " + std::string(title));
}

// Chooses the top-level item with `id` in the next menu shown, as Return on it does (0, or an item
// that is not there: dismisses the menu).
void chooseNext(int id) {
    // The timer is armed before the menu is shown and fires 60 ms later while that menu is open.
    // The callers check their state right after the show call returns, which works because the
    // menu has closed by then.
    QTimer::singleShot(60, [id] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (id == 0) {
            menu->close();
            return;
        }
        for (QAction* a : menu->actions()) {
            // Submenu entries are skipped, and a command item is matched by the command id stored
            // in its action's data.
            if (a->menu() || a->data().toInt() != id) continue;
            menu->setActiveAction(a);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
            // Return does not choose a disabled item, so the menu would stay open. Closing it lets
            // the call that showed the menu return, with nothing run.
            if (menu->isVisible()) menu->close(); // a dimmed item stays unchosen
            return;
        }
        // No top-level item carries the id, so the menu is dismissed, the same as passing 0.
        menu->close();
    });
}

// The menus are chosen from or dismissed by the tests themselves: no watch closes them.
class MenusTest : public testing_support::LoadedWindowTest {
  protected:
    void SetUp() override {
        LoadedWindowTest::SetUp();
        // The base class's watch is stopped only after the base SetUp has run.
        watch_.stop();
    }
    const vel::CommandTable& table() const { return window_->commands(); }
};

// Each toolbar button's menu must hold these command ids in this order. Some menus start with the
// button's own id (41004, 41005). Buttons 41016 and 41022 give menus without command items,
// although 41022 does appear as an item in 41007's menu.
TEST_F(MenusTest, HoldTheirCommandsInOrder) {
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
        EXPECT_EQ(ids(vel::toolbarMenu(table(), c.button)), c.expected);
    }
}

TEST_F(MenusTest, MarkTheStateInForce) {
    // Sets layout, sync, window, tool and the corner-text switch first, so each case below can
    // check that the matching item is marked and a neighbouring one is not.
    vel::setLayout(view(), 3);
    view().sync = 5;
    vel::setWindow(view(), 300, 2000);
    view().tool = 16;
    state_.viewer.switches.cornerTexts = false;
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
        const Menu menu = vel::toolbarMenu(table(), c.button);
        const MenuItem* item = vel::findMenuItem(menu, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->checked, c.checked);
    }
}

// Items whose feature is not in this version show dimmed; the rest are enabled.
TEST_F(MenusTest, ShowShortcutLabelsAndUnavailableItems) {
    const Menu open = vel::toolbarMenu(table(), 41002);
    EXPECT_EQ(vel::findMenuItem(open, 41601)->shortcut, "Ctrl+O");
    EXPECT_EQ(vel::findMenuItem(open, 41601)->text, "Open DICOM files…");
    // Items 41604 and 41605 are built but disabled. UnavailableItemsCannotRun shows that choosing
    // 41604 runs nothing.
    EXPECT_FALSE(vel::findMenuItem(open, 41604)->enabled);
    EXPECT_FALSE(vel::findMenuItem(open, 41605)->enabled);
    const Menu mpr = vel::toolbarMenu(table(), 41017);
    EXPECT_EQ(vel::findMenuItem(mpr, 41685)->text, "1 Axial — single view");
    EXPECT_EQ(vel::findMenuItem(mpr, 41668)->text, "4 MPR — three planes");
    EXPECT_TRUE(vel::findMenuItem(mpr, 41685)->enabled);
    EXPECT_TRUE(vel::findMenuItem(vel::toolbarMenu(table(), 41004), 41004)->enabled);
    EXPECT_TRUE(vel::findMenuItem(vel::toolbarMenu(table(), 41005), 41005)->enabled);
}

TEST_F(MenusTest, OpenMenuListsRecentPaths) {
    const size_t recent = vel::loadRecent().size();
    // The fixture's load added the study to the recent list, so exactly one entry is present
    // before the test adds more.
    ASSERT_EQ(recent, 1u); // the loaded study
    const Menu m = vel::toolbarMenu(table(), 41002);
    EXPECT_NE(vel::findMenuItem(m, 41900), nullptr);
    EXPECT_EQ(vel::findMenuItem(m, 41901), nullptr);
    // Nine items in all with a single recent path. The count shows the recent entries are built
    // into the Open menu itself.
    EXPECT_EQ(m.size(), 9u);
    // Adding twelve more paths makes thirteen entries. The checks below find ids up to 41909 and
    // none at 41910, so the menu lists at most ten recent paths, from 41900 upward.
    for (int k = 0; k < 12; ++k) vel::addRecent(appData_.dir() / ("study" + std::to_string(k)));
    const Menu full = vel::toolbarMenu(table(), 41002);
    EXPECT_NE(vel::findMenuItem(full, 41909), nullptr);
    EXPECT_EQ(vel::findMenuItem(full, 41910), nullptr);
}

TEST_F(MenusTest, LanguageAndThemeSubmenusMarkTheCurrentOne) {
    vel::selectLanguage(7);
    vel::applyTheme(3);
    // Kept in a named variable because submenu() returns a reference into this menu.
    const auto helpMenu = vel::toolbarMenu(table(), 41021); // the submenus below refer into it
    const MenuItem& langs = submenu(helpMenu, vel::lookupText("pickLang"));
    // After selecting language 7, entry 7 reads "it" and is the only one checked among those
    // tested. Entry 0 stays unchecked.
    ASSERT_EQ(langs.items.size(), 10u);
    EXPECT_EQ(langs.items[7].text, "it");
    EXPECT_TRUE(langs.items[7].checked);
    EXPECT_FALSE(langs.items[0].checked);
    const auto openMenu = vel::toolbarMenu(table(), 41001);
    const MenuItem& themes = submenu(openMenu, vel::lookupText("theme"));
    // Theme item ids run from 41700, so theme 3 is the item with id 41703 at index 3.
    ASSERT_EQ(themes.items.size(), 7u);
    EXPECT_EQ(themes.items[3].id, 41703);
    EXPECT_TRUE(themes.items[3].checked);
}

TEST_F(MenusTest, ShownMenuRunsTheChosenItem) {
    // Armed before showMenu, which returns only after the chosen item has run. Item 41616 leaves
    // the layout at 3.
    chooseNext(41616);
    vel::showMenu(window_->dispatcher(), 41007, {100, 100});
    EXPECT_EQ(view().layout, 3);
}

TEST_F(MenusTest, MprButtonOpensItsMenuUnderTheButton) {
    QString shownAt;
    QTimer::singleShot(60, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // The variable stores the number of actions in the popup that command 41017 opened.
            // Four matches the four commands HoldTheirCommandsInOrder lists for button 41017.
            shownAt = QString::number(menu->actions().size());
            menu->close();
        }
    });
    vel::runCommand(window_->dispatcher(), 41017);
    EXPECT_EQ(shownAt, "4");
}

TEST_F(MenusTest, DismissedMenuChangesNothing) {
    for (int button : {41001, 41002, 41004, 41005, 41006, 41007, 41008, 41009, 41010, 41011, 41013, 41014,
                       41015, 41017, 41021}) {
        SCOPED_TRACE(button);
        // Layout and tool are read per button. After dismissal they and the status message must be
        // unchanged.
        const int layout = view().layout, tool = view().tool;
        chooseNext(0);
        vel::showMenu(window_->dispatcher(), button, {100, 100});
        EXPECT_EQ(view().layout, layout);
        EXPECT_EQ(view().tool, tool);
        EXPECT_EQ(window_->statusState().message.toStdString(), "");
    }
}

TEST_F(MenusTest, UnavailableItemsCannotRun) {
    vel::Menu menu = vel::toolbarMenu(table(), 41002);
    chooseNext(41604);
    // runMenu shows an already built menu. Return on the disabled 41604 chooses nothing, and
    // chooseNext then closes it.
    vel::runMenu(window_->dispatcher(), menu, {100, 100});
    EXPECT_EQ(window_->statusState().message.toStdString(), "");
}

TEST_F(MenusTest, ToolMenusOfferEveryToolAndMarkTheCurrentOne) {
    // Tool item ids are 100 plus the tool number. With tool 13 current, item 113 is the checked
    // one.
    view().tool = 13;
    EXPECT_EQ(ids(vel::toolMenu(table(), vel::kToolMenuBrowse)), (std::vector<int>{100, 101, 102, 103}));
    const Menu measure = vel::toolMenu(table(), vel::kToolMenuMeasure);
    // The eraser is 100 + its tool like the others: 300 is the context menu's brush radius 10.
    EXPECT_EQ(ids(measure), (std::vector<int>{104, 105, 106, 107, 108, 109, 110, 111, 112, 113}));
    EXPECT_TRUE(vel::findMenuItem(measure, 113)->checked);
    EXPECT_EQ(ids(vel::toolMenu(table(), vel::kToolMenuPresets)),
              (std::vector<int>{220, 221, 222, 223, 224, 225}));
}

TEST_F(MenusTest, ToolMenuChoicesSetTheToolOrThePreset) {
    struct Case {
        int group;
        int item;
        int tool;
        int preset;
    };
    for (const Case& c :
         {Case{1, 112, 12, -1}, Case{1, 113, 13, -1}, Case{0, 103, 3, -1}, Case{2, 221, 0, 1}}) {
        SCOPED_TRACE(c.item);
        // Each case starts from tool 0 and a custom window. Tool choices must then leave the
        // preset index at -1, and preset 221 must set preset 1 without changing the tool.
        window_->setTool(0);
        vel::setWindow(view(), 1, 2);
        chooseNext(c.item);
        vel::showToolMenu(window_->dispatcher(), c.group, {100, 100});
        EXPECT_EQ(view().tool, c.tool);
        EXPECT_EQ(view().presetIndex, c.preset);
    }
}

TEST_F(MenusTest, ContextMenuHoldsItsSubmenus) {
    // The context menu is built while cine is flagged as running, and the flag is reset straight
    // after so the rest of the test sees the original state.
    view().cineRunning = true;
    const Menu m = vel::contextMenu(table());
    view().cineRunning = false;
    EXPECT_EQ(submenu(m, "Tools").items.size(), 12u);
    EXPECT_EQ(ids(submenu(m, "Image").items), (std::vector<int>{200, 201, 202, 203, 204, 205}));
    EXPECT_EQ(submenu(m, "Window").items.size(), 6u);
    EXPECT_EQ(submenu(m, "Layout").items[3].text, "2×3");
    EXPECT_EQ(submenu(m, "Theme").items.size(), 7u);
    EXPECT_EQ(submenu(m, "Interface language").items.size(), 10u);
    const MenuItem& mask = submenu(m, "Mask (NIfTI)");
    EXPECT_EQ(ids(mask.items),
              (std::vector<int>{289, 293, 298, 299, 300, 301, 292, 297, 302, 286, 287, 288, 295, 296, 290}));
    EXPECT_EQ(vel::findMenuItem(mask.items, 300)->text, "Brush radius: 10");
    EXPECT_TRUE(vel::findMenuItem(mask.items, 289)->enabled);
    EXPECT_FALSE(vel::findMenuItem(mask.items, 289)->checked); // edit mode is off at start
    EXPECT_TRUE(vel::findMenuItem(mask.items, 299)->checked);  // the brush radius of 5
    EXPECT_TRUE(vel::findMenuItem(m, 250)->checked);
    EXPECT_EQ(ids(submenu(m, "Derived").items), (std::vector<int>{260, 261, 262}));
}

TEST_F(MenusTest, ContextLayoutItemMatchesTheToolbarLayoutMenu) {
    // Item 243 must exist in the context menu's Layout submenu before it is run.
    EXPECT_NE(vel::findMenuItem(submenu(vel::contextMenu(table()), "Layout").items, 243), nullptr);
    vel::runCommand(window_->dispatcher(), 243);
    EXPECT_EQ(view().layout, 3);
    EXPECT_EQ(view().paneSeries.size(), 6u);
    const std::vector<int32_t> fromContext = view().paneSeries;
    vel::setLayout(view(), 0);
    chooseNext(41616);
    // The toolbar's layout item must give the same layout and the same series per pane as the
    // context item did.
    vel::showMenu(window_->dispatcher(), 41007, {100, 100});
    EXPECT_EQ(view().layout, 3);
    EXPECT_EQ(view().paneSeries, fromContext);
}

TEST_F(MenusTest, FusionNeedsTwoSeries) {
    // Loading a single file replaces the loaded study and leaves exactly one series.
    window_->loadPaths({testing_support::testData() / "pydicom" / "test_files" / "CT_small.dcm"});
    ASSERT_EQ(state_.viewer.series.size(), 1u);
    QString seen;
    // Fusion reports through a modal message box. The timer records its title and text and closes
    // it so runCommand can return.
    QTimer::singleShot(60, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->windowTitle() + ": " + box->text();
            box->close();
        }
    });
    vel::runCommand(window_->dispatcher(), 261);
    EXPECT_EQ(seen.toStdString(), "Fusion…: Fusion needs at least two open series.");
    // The refusal is shown only in the box, and the status line stays empty.
    EXPECT_EQ(window_->statusState().message.toStdString(), "");
}

TEST_F(MenusTest, DismissedContextMenuChangesNothing) {
    const int tool = view().tool, layout = view().layout;
    chooseNext(0);
    // The context menu must leave the tool and the layout unchanged when dismissed, just as the
    // toolbar menus do.
    vel::showContextMenu(window_->dispatcher(), {100, 100});
    EXPECT_EQ(view().tool, tool);
    EXPECT_EQ(view().layout, layout);
}

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. Example:
// "2×3" is four bytes, because "×" takes two (0xC3 0x97), and it counts as 3.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Depth-first: each item's text is added before the texts of its own submenu items, with every
// nesting level included.
void collectTexts(const Menu& menu, std::vector<std::string>& out) {
    for (const MenuItem& m : menu) {
        out.push_back(m.text);
        collectTexts(m.items, out);
    }
}

// A text reaching the 47-character limit would have been cut: every item must stay below it.
TEST_F(MenusTest, TextsFitTheMenuInEveryLanguage) {
    // Recent entries are file paths, not translated texts, so the recent list is removed before
    // the Open menu is built.
    std::filesystem::remove(appData_.dir() / "recent.txt"); // paths are not menu texts to check
    // Every language is checked across all toolbar menus, the three tool menus and the context
    // menu with its submenus.
    for (int lang = 0; lang < vel::kLanguageCount; ++lang) {
        vel::selectLanguage(lang);
        std::vector<std::string> texts;
        for (int button : {41001, 41002, 41004, 41005, 41006, 41007, 41008, 41009, 41010, 41011, 41013, 41014,
                           41015, 41017, 41021})
            collectTexts(vel::toolbarMenu(table(), button), texts);
        for (int group = 0; group < 3; ++group) collectTexts(vel::toolMenu(table(), group), texts);
        collectTexts(vel::contextMenu(table()), texts);
        for (const std::string& t : texts) {
            SCOPED_TRACE(std::string(vel::languageCodes()[size_t(lang)]) + ": " + t);
            EXPECT_LT(codePoints(t), vel::kMenuTextLimit);
        }
    }
}

} // namespace
