// The dispatcher on the real main window with a loaded study, under Xvfb: toolbar states, the
// tool buttons' menus, keys from either window, and the rows of features not in this version.

#include "app/commands.h"
#include "app/context_menu.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/virtual_keys.h"
#include "load/text_table.h"
#include "ui/toolbar.h"

#include "window_test.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// Runs on the main window with the study already loaded by the base fixture; `switches()` is only
// a shorthand for the display switches in the shared state.
class DispatcherWindowTest : public testing_support::LoadedWindowTest {
  protected:
    vel::DisplaySwitches& switches() { return state_.viewer.switches; }
};

TEST_F(DispatcherWindowTest, StudyIsLoaded) {
    ASSERT_GE(state_.viewer.series.size(), 1u);
    // Resolves the active pane to a series index, which is -1 when the pane shows nothing.
    const int32_t s = vel::paneSeriesIndex(view(), state_.viewer.series, view().activePane);
    ASSERT_GE(s, 0);
    EXPECT_EQ(state_.viewer.series[size_t(s)].images.size(), 20u);
}

TEST_F(DispatcherWindowTest, LayoutToolAndSwitchCommandsShowTheirEffect) {
    // Raw command ids are judged only by their visible effect on the view, the status line and the
    // switches.
    run(41616);
    EXPECT_EQ(view().layout, 3);
    run(41613);
    EXPECT_EQ(view().layout, 0);
    run(41013);
    EXPECT_EQ(view().tool, 2);
    EXPECT_EQ(status(), "Pressed: Zoom");
    run(41658);
    EXPECT_EQ(view().tool, 16);
    run(41008);
    EXPECT_EQ(view().sync, 0u);
    run(41680);
    EXPECT_EQ(view().sync, 7u);
    vel::DisplaySwitches& d = switches();
    vel::ShellState& sh = state_.shell;
    // Each toggle runs twice: the first run must flip the flag and the second must restore it. The
    // check therefore holds whatever the start value, and the state is left as it was found.
    for (const auto& [id, flag] :
         {std::pair{41627, &d.cornerTexts}, std::pair{41625, &d.anonymised},
          std::pair{41624, &d.crossReference}, std::pair{41682, &d.annotations},
          std::pair{41626, &d.measurementsHidden}, std::pair{41619, &sh.panelShown},
          std::pair{41681, &sh.toolbarShown}, std::pair{41620, &sh.distractionFree}}) {
        SCOPED_TRACE(id);
        const bool before = *flag;
        run(id);
        EXPECT_EQ(*flag, !before);
        run(id);
        EXPECT_EQ(*flag, before);
    }
}

TEST_F(DispatcherWindowTest, FrameAndWindowCommandsMoveTheView) {
    run(41636);
    EXPECT_EQ(view().currentFrame, 19);
    run(41630);
    EXPECT_EQ(view().currentFrame, 0);
    run(41632);
    // In the 20-frame series this command lands on frame 10, between the first frame (0) and the
    // last (19).
    EXPECT_EQ(view().currentFrame, 10);
    run(41638);
    EXPECT_EQ(view().presetIndex, 1);
    run(41677);
    EXPECT_EQ(view().presetIndex, -1);
    // Clears out windows that opened earlier, so that only the window from the next command is
    // checked.
    watch_.take();
    run(41019);
    const std::vector<std::string> opened = watch_.take();
    EXPECT_EQ(opened, std::vector<std::string>{"veldor_fx: Fusion"});
}

// The crosshair button shows pressed while cross-reference lines are on, as the cine button does
// while cine runs.
TEST_F(DispatcherWindowTest, CrosshairAndCineButtonsShowTheirState) {
    auto* toolbar = window_->findChild<vel::Toolbar*>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->isPressed(vel::cmd::kCrosshair));
    run(vel::cmd::kCrosshair);
    EXPECT_TRUE(toolbar->isPressed(vel::cmd::kCrosshair));
    // The X key, passed straight to the key handling, turns cross-reference off again, and the
    // button has to show that change.
    vel::handleKeyDown(window_->dispatcher(), {'X', false, false, false});
    EXPECT_FALSE(toolbar->isPressed(vel::cmd::kCrosshair));
    run(vel::cmd::kCine);
    EXPECT_TRUE(toolbar->isPressed(vel::cmd::kCine));
    run(vel::cmd::kCine);
    EXPECT_FALSE(toolbar->isPressed(vel::cmd::kCine));
}

// A right click on the measurement button offers the measurement tools, the eraser among them.
TEST_F(DispatcherWindowTest, RightClickOnAToolButtonOpensItsToolMenu) {
    watch_.stop();
    auto* toolbar = window_->findChild<vel::Toolbar*>();
    ASSERT_NE(toolbar, nullptr);
    const auto rect = toolbar->buttonRect(vel::cmd::kMeasure);
    ASSERT_TRUE(rect.has_value());
    int offered = 0;
    // The context event below runs the menu's own loop, so this timer acts inside it: it counts
    // the entries that aren't separators, picks the eraser and presses Enter on it.
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) ++offered;
            if (a->data().toInt() == vel::ctx::kEraser) menu->setActiveAction(a);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    // `buttonRect` is in global coordinates, so the event also needs the point mapped into the
    // toolbar.
    const QPoint global = rect->center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, toolbar->mapFromGlobal(global), global);
    QApplication::sendEvent(toolbar, &click);
    // The menu offers ten tools, and choosing the eraser sets tool 13.
    EXPECT_EQ(offered, 10);
    EXPECT_EQ(view().tool, 13);
}

// Keys reach the dispatcher from whichever window has the focus, Tab and F-keys included.
TEST_F(DispatcherWindowTest, KeyEventsOfTheWindowsReachTheKeyHandling) {
    // Activated and flushed first, so focus has settled before any key is sent.
    window_->activateWindow();
    QApplication::processEvents();
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        bool* flag;
    };
    for (const Case& c : {Case{Qt::Key_Tab, Qt::NoModifier, &switches().cornerTexts},
                          Case{Qt::Key_F2, Qt::NoModifier, &switches().anonymised},
                          Case{Qt::Key_X, Qt::NoModifier, &switches().crossReference}}) {
        SCOPED_TRACE(c.qtKey);
        // Each key goes to the main window and then to the viewport widget, and each send must
        // flip the flag on its own.
        for (QWidget* target : {static_cast<QWidget*>(window_.get()), window_->viewport().widget()}) {
            const bool before = *c.flag;
            QKeyEvent press(QEvent::KeyPress, c.qtKey, c.mods);
            QApplication::sendEvent(target, &press);
            EXPECT_EQ(*c.flag, !before) << target->objectName().toStdString();
        }
    }
}

} // namespace
