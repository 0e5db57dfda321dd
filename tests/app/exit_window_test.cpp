// Exit and closing the main window end the program while the MPR and 3D windows are open, under
// Xvfb. A program of its own: each case runs the application's main loop to its end.

#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"

#include "app_data_env.h"
#include "main_window_fixture.h"
#include "qt_app.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vel;

constexpr int kGuardExit = 99;

// Runs the main loop with `act` as its first event; what exec returned (kGuardExit when the loop was
// still running after twenty seconds).
int runMainLoop(const std::function<void()>& act) {
    QTimer::singleShot(0, act);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kGuardExit); });
    guard.start(20000);
    return QApplication::exec();
}

TEST(ExitWindows, ExitAndClosingTheMainWindowEndTheProgramWithTheVolumeWindowsOpen) {
    const std::string why = testing_support::windowTestUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> leave;
    };
    const Case cases[] = {
        {"Exit command", [](MainWindow& w) { runCommand(w.dispatcher(), cmd::kExit); }},
        {"main window closed", [](MainWindow& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempAppData appData;
        AppState state;
        std::unique_ptr<MainWindow> window = testing_support::openDaikonWindow(state);
        VolumeWindows& vw = *window->featureState<VolumeWindows>();
        runCommand(window->dispatcher(), cmd::kMprWindow);
        runCommand(window->dispatcher(), cmd::kVr); // its build still runs when the program ends
        QApplication::processEvents();
        ASSERT_TRUE(vw.mpr && vw.mpr->isVisible());
        ASSERT_TRUE(vw.vr && vw.vr->isVisible());

        EXPECT_EQ(runMainLoop([&] { c.leave(*window); }), 0);
        EXPECT_FALSE(window->isVisible());
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString() << " still shown";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(vw.mpr);
        EXPECT_FALSE(vw.vr);
    }
}

} // namespace
