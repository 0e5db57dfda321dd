// Every command identifier run through the real main window with a loaded study, under Xvfb:
// nothing crashes and the effects the window shows are the ones the command names.

#include "app/commands.h"
#include "app/context_menu.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/toolbar.h"
#include "app/virtual_keys.h"
#include "load/text_table.h"

#include "app_data_env.h"
#include "main_window_fixture.h"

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

using vel::ViewFlag;

// Closes any dialog, message box or menu a command opens, so that modal loops end.
class DialogCloser {
  public:
    DialogCloser() {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        timer_.start();
    }
    void stop() { timer_.stop(); }

  private:
    QTimer timer_;
};

class DispatcherWindowTest : public ::testing::Test {
  protected:
    // The dialog closer's timer below needs the application before the fixture is built.
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY")) testing_support::qtApp();
    }
    void SetUp() override {
        if (const std::string why = testing_support::windowTestUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        vel::selectLanguage(1);
        window_ = testing_support::openDaikonWindow();
    }
    void TearDown() override {
        window_.reset();
        vel::selectLanguage(0);
    }
    std::string status() const { return window_->statusState().message.toStdString(); }

    testing_support::TempAppData appData_;
    DialogCloser closer_;
    std::unique_ptr<vel::MainWindow> window_;
};

TEST_F(DispatcherWindowTest, StudyIsLoaded) {
    ASSERT_GE(window_->seriesCount(), 1);
    EXPECT_TRUE(window_->hasActiveSeries());
    EXPECT_EQ(window_->frameCount(window_->activeSeries()), 20);
}

// Every identifier of the command table, with the two that start another process left to the
// recording-host tests, and Exit run last.
TEST_F(DispatcherWindowTest, EveryCommandRunsWithoutACrash) {
    std::vector<int> ids = {41002, 41003, 41004, 41005, 41006, 41008, 41009, 41011, 41012, 41013, 41014,
                            41015, 41016, 41016, 41017, 41018, 41019, 41020, 41022, 41022, 41030, 41040,
                            41001, 41007, 41010, 41021, 41606, 41612, 41671, 41672, 41673, 41674};
    for (int i = 0; i < 10; ++i) ids.push_back(41590 + i);
    for (int id = 41601; id <= 41603; ++id) ids.push_back(id);
    for (int id = 41607; id <= 41690; ++id) ids.push_back(id);
    for (int t = 0; t < 7; ++t) ids.push_back(41700 + t);
    for (int k = 0; k < 10; ++k) ids.push_back(41900 + k);
    ids.insert(ids.end(), {41920, 41920, 41921});
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(vel::runCommand(*window_, id));
        QApplication::processEvents();
    }
    vel::selectLanguage(1);
    vel::runCommand(*window_, 41600);
    QApplication::processEvents();
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(DispatcherWindowTest, LayoutToolAndSwitchCommandsShowTheirEffect) {
    vel::runCommand(*window_, 41616);
    EXPECT_EQ(window_->layout(), 3);
    vel::runCommand(*window_, 41613);
    EXPECT_EQ(window_->layout(), 0);
    vel::runCommand(*window_, 41013);
    EXPECT_EQ(window_->tool(), 2);
    EXPECT_EQ(status(), "Pressed: Масштаб");
    vel::runCommand(*window_, 41658);
    EXPECT_EQ(window_->tool(), 16);
    vel::runCommand(*window_, 41008);
    EXPECT_EQ(window_->syncFlags(), 0u);
    vel::runCommand(*window_, 41680);
    EXPECT_EQ(window_->syncFlags(), 7u);
    for (ViewFlag f : {ViewFlag::cornerTexts, ViewFlag::anonymised, ViewFlag::crossReference,
                       ViewFlag::annotations, ViewFlag::measurementsHidden, ViewFlag::seriesPanel,
                       ViewFlag::toolbar, ViewFlag::distractionFree}) {
        const int id = f == ViewFlag::cornerTexts          ? 41627
                       : f == ViewFlag::anonymised         ? 41625
                       : f == ViewFlag::crossReference     ? 41624
                       : f == ViewFlag::annotations        ? 41682
                       : f == ViewFlag::measurementsHidden ? 41626
                       : f == ViewFlag::seriesPanel        ? 41619
                       : f == ViewFlag::toolbar            ? 41681
                                                           : 41620;
        SCOPED_TRACE(id);
        const bool before = window_->viewFlag(f);
        vel::runCommand(*window_, id);
        EXPECT_EQ(window_->viewFlag(f), !before);
        vel::runCommand(*window_, id);
        EXPECT_EQ(window_->viewFlag(f), before);
    }
}

TEST_F(DispatcherWindowTest, FrameAndWindowCommandsMoveTheView) {
    vel::runCommand(*window_, 41636);
    EXPECT_EQ(window_->viewer().view.currentFrame, 19);
    vel::runCommand(*window_, 41630);
    EXPECT_EQ(window_->viewer().view.currentFrame, 0);
    vel::runCommand(*window_, 41632);
    EXPECT_EQ(window_->viewer().view.currentFrame, 10);
    vel::runCommand(*window_, 41638);
    EXPECT_EQ(window_->activePreset(), 1);
    vel::runCommand(*window_, 41677);
    EXPECT_EQ(window_->activePreset(), -1);
    vel::runCommand(*window_, 41019);
    EXPECT_EQ(status(), "Not available in this version");
}

TEST_F(DispatcherWindowTest, KeysAndContextMenuItemsReachTheWindow) {
    vel::handleKeyDown(*window_, {vel::vk::kNext, false, false, false});
    EXPECT_EQ(window_->viewer().view.currentFrame, 1);
    vel::handleKeyDown(*window_, {'L', false, false, false});
    EXPECT_EQ(window_->tool(), 4);
    vel::runContextItem(*window_, 243);
    EXPECT_EQ(window_->layout(), 3);
    vel::runContextItem(*window_, 289);
    vel::showContextMenu(*window_, {100, 100});
    vel::showMenu(*window_, 41007, {100, 100});
    QApplication::processEvents();
    EXPECT_EQ(window_->layout(), 3);
}

// A right click on the measurement button offers the measurement tools, the eraser among them.
TEST_F(DispatcherWindowTest, RightClickOnAToolButtonOpensItsToolMenu) {
    closer_.stop();
    auto* toolbar = window_->findChild<vel::Toolbar*>();
    ASSERT_NE(toolbar, nullptr);
    const auto rect = toolbar->buttonRect(vel::cmd::kMeasure);
    ASSERT_TRUE(rect.has_value());
    int offered = 0;
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) ++offered;
            if (a->data().toInt() == 300) menu->setActiveAction(a);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    const QPoint global = rect->center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, toolbar->mapFromGlobal(global), global);
    QApplication::sendEvent(toolbar, &click);
    EXPECT_EQ(offered, 10);
    EXPECT_EQ(window_->tool(), 13);
}

// Keys reach the dispatcher from whichever window has the focus, Tab and F-keys included.
TEST_F(DispatcherWindowTest, KeyEventsOfTheWindowsReachTheKeyHandling) {
    window_->activateWindow();
    QApplication::processEvents();
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        ViewFlag flag;
    };
    for (const Case& c : {Case{Qt::Key_Tab, Qt::NoModifier, ViewFlag::cornerTexts},
                          Case{Qt::Key_F2, Qt::NoModifier, ViewFlag::anonymised},
                          Case{Qt::Key_X, Qt::NoModifier, ViewFlag::crossReference}}) {
        SCOPED_TRACE(c.qtKey);
        for (QWidget* target : {static_cast<QWidget*>(window_.get()), window_->viewport().widget()}) {
            const bool before = window_->viewFlag(c.flag);
            QKeyEvent press(QEvent::KeyPress, c.qtKey, c.mods);
            QApplication::sendEvent(target, &press);
            EXPECT_EQ(window_->viewFlag(c.flag), !before) << target->objectName().toStdString();
        }
    }
}

// Until the volume windows arrive, the mask items answer with the no-volume warning.
TEST_F(DispatcherWindowTest, MaskItemsWarnAndDerivedItemsSayNotAvailable) {
    closer_.stop();
    QString title, text;
    QTimer::singleShot(100, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->close();
        }
    });
    vel::runContextItem(*window_, vel::ctx::kMaskPaint);
    EXPECT_EQ(title.toStdString(), "NIfTI");
    EXPECT_EQ(text.toStdString(), "Failed to build a volume from this series");
    vel::runContextItem(*window_, vel::ctx::kDsa);
    EXPECT_EQ(status(), "Not available in this version");
}

} // namespace
