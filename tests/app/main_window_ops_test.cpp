// Window operations of the real main window under Xvfb: the window-value edit box, full-screen,
// distraction-free mode, dropped files, and the arguments of a new or duplicate window.

#include "app/commands.h"
#include "app/frame_slider.h"
#include "app/main_window.h"
#include "app/new_window.h"
#include "view/panes.h"

#include "load/log.h"

#include "app_data_env.h"
#include "main_window_fixture.h"
#include "temp_dir.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Five rounds of processEvents, so that events posted while one round is being handled get their
// turn in the next round.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class MainWindowOps : public ::testing::Test {
  protected:
    // The test is skipped when windowTestUnavailable gives a non-empty reason; otherwise the
    // window is opened over state_ and left to settle.
    void SetUp() override {
        if (const std::string why = testing_support::windowTestUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        window_ = testing_support::openDaikonWindow(state_);
        settle();
    }
    // The centre and width that effectiveWindow computes for the active pane; the edit-box test
    // compares these before and after each entry.
    vel::WindowValues window() const {
        return vel::effectiveWindow(window_->viewer().view, window_->viewer().view.activePane);
    }
    // The first QLineEdit under the viewport widget, or null when no box is open.
    QLineEdit* editBox() const { return window_->viewport().widget()->findChild<QLineEdit*>(); }

    // state_ is declared before window_, so it is destroyed after the window that refers to it,
    // because members are destroyed in reverse order.
    vel::AppState state_;
    testing_support::TempAppData appData_;
    std::unique_ptr<vel::MainWindow> window_;
};

// changes tells whether the typed values must be committed; center and width are checked only when
// it is true.
struct EditCase {
    const char* name;
    const char* typed;
    int key;
    bool changes;
    float center, width;
};

TEST_F(MainWindowOps, WindowEditBoxCommitsOnlyTwoNumbersWithAPositiveWidth) {
    // The committed entries show that spaces around the comma and a negative centre are accepted;
    // zero width, a single number, text that is not numbers, and Escape must all leave the window
    // and the preset unchanged.
    const EditCase cases[] = {
        {"comma with spaces", "40 , 400", Qt::Key_Return, true, 40, 400},
        {"negative centre", "-600,1500", Qt::Key_Enter, true, -600, 1500},
        {"zero width", "40,0", Qt::Key_Return, false, 0, 0},
        {"one number", "40", Qt::Key_Return, false, 0, 0},
        {"not numbers", "abc,def", Qt::Key_Return, false, 0, 0},
        {"escape cancels", "40,400", Qt::Key_Escape, false, 0, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset 1 gives a known starting point: a commit then shows as presetIndex -1, and a
        // refusal leaves the preset as it was.
        vel::runCommand(window_->dispatcher(), vel::cmd::kPresetFirst + 1); // a known preset first
        const vel::WindowValues before = window();
        const int presetBefore = window_->viewer().view.presetIndex;
        vel::runCommand(window_->dispatcher(), vel::cmd::kCustomWindow);
        settle();
        // QPointer becomes null if the box is deleted when it closes, instead of dangling.
        QPointer<QLineEdit> edit = editBox();
        ASSERT_NE(edit, nullptr);
        // The box opens at a fixed place, showing the current centre and width rounded, for
        // example "40,400", with all of the text selected.
        EXPECT_EQ(edit->geometry(), QRect(12, 12, 140, 28));
        EXPECT_EQ(edit->text(), QString::asprintf("%.0f,%.0f", double(before.center), double(before.width)));
        EXPECT_TRUE(edit->hasSelectedText());
        edit->setText(c.typed);
        testing_support::key(*edit, c.key);
        settle();
        EXPECT_TRUE(edit.isNull() || !edit->isVisible()); // closed either way
        if (c.changes) {
            EXPECT_FLOAT_EQ(window().center, c.center);
            EXPECT_FLOAT_EQ(window().width, c.width);
            EXPECT_EQ(window_->viewer().view.presetIndex, -1);
        } else {
            EXPECT_FLOAT_EQ(window().center, before.center);
            EXPECT_FLOAT_EQ(window().width, before.width);
            EXPECT_EQ(window_->viewer().view.presetIndex, presetBefore);
        }
        // Deferred deletions are flushed explicitly, so that the next case's editBox() finds the
        // newly opened box.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MainWindowOps, FullScreenCoversTheScreenAndEscapeLeavesItFirst) {
    // The geometry before full screen is kept, so that it can be checked that Escape restores it
    // exactly.
    const QRect normal = window_->geometry();
    vel::runCommand(window_->dispatcher(), vel::cmd::kScreen);
    settle();
    EXPECT_TRUE(window_->isFullScreen());
    EXPECT_TRUE(state_.shell.fullscreen);
    EXPECT_EQ(window_->geometry(), window_->screen()->geometry());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes through viewportKey; leaving full screen must be its only effect, so the series
    // stay loaded.
    window_->viewportKey(esc);
    settle();
    EXPECT_FALSE(window_->isFullScreen());
    EXPECT_EQ(window_->geometry(), normal);
    EXPECT_EQ(!state_.viewer.series.empty(), true); // Esc did nothing else
}

TEST_F(MainWindowOps, DistractionFreeHidesPanelAndToolbarWithoutChangingTheirFlags) {
    // Precondition: the panel and the toolbar keep the viewport away from the window's corner;
    // distraction-free mode must move it to (0, 0) without clearing either flag, and running it
    // again must restore the rectangle.
    const QRect normal = window_->viewportRect();
    ASSERT_GT(normal.left(), 0);
    ASSERT_GT(normal.top(), 0);
    vel::runCommand(window_->dispatcher(), vel::cmd::kDistractionFree);
    settle();
    EXPECT_EQ(window_->viewportRect().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(state_.shell.panelShown);
    EXPECT_TRUE(state_.shell.toolbarShown);
    vel::runCommand(window_->dispatcher(), vel::cmd::kDistractionFree);
    settle();
    EXPECT_EQ(window_->viewportRect(), normal);
}

TEST_F(MainWindowOps, DroppedFilesLoadInOneCallAndOverlongPathsAreSkipped) {
    // A path of 301 characters is dropped together with one real file; the long one must be
    // skipped while the real file loads as one series of one image with 128 columns.
    const fs::path ct = testing_support::testData() / "pydicom" / "test_files" / "CT_small.dcm";
    ASSERT_TRUE(fs::exists(ct));
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile("/" + QString(300, 'x')), QUrl::fromLocalFile(QString::fromStdString(ct))});
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_->viewport().widget(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_->viewport().widget(), &drop);
    settle();
    ASSERT_EQ(state_.viewer.series.size(), 1u);
    EXPECT_EQ(state_.viewer.series[0].images.size(), 1u);
    EXPECT_EQ(window_->viewer().series[0].images[0].columns, 128u);
}

// And, once its first image has been painted, how long that took.
TEST_F(MainWindowOps, OneLoadLogsItsResultAndItsFirstImageOnce) {
    testing_support::TempDir logs;
    // The log is closed first so that openLogAt starts a fresh log in the temporary directory; it
    // is closed again so that everything is written before the file is read.
    vel::closeLog();
    vel::openLogAt(logs.path());
    window_->loadPaths({testing_support::daikonSeries()});
    settle();
    vel::closeLog();
    std::ifstream in(logs.path() / "veldor.log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // This completion line names 20 images and 1 series; searching again from first + 1 checks
    // that it was written only once.
    const std::string done = "loadFiles: готово — 20 снимков, 1 серий";
    const size_t first = log.find(done);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(done, first + 1), std::string::npos) << log;
    const std::string shown = "loadFiles: первый снимок на экране через ";
    // The first-image line is searched for after the completion line, so it must come later, and
    // it too must appear only once.
    const size_t painted = log.find(shown, first);
    ASSERT_NE(painted, std::string::npos) << log;
    EXPECT_EQ(log.find(shown, painted + 1), std::string::npos) << log;
}

// A click on the card of the series the active pane shows puts it there afresh: the pane's own view
// is cleared, as for any other card.
TEST_F(MainWindowOps, ClickOnTheShownSeriesCardClearsThePaneView) {
    vel::ViewState& view = state_.viewer.view;
    view.sync = vel::kSyncPos; // zoom and window of the pane its own
    // Zoom 400 followed by zoom in takes the zoom above 4, so the drop after the click is plain to
    // see.
    vel::runCommand(window_->dispatcher(), vel::cmd::kZoom400);
    vel::runCommand(window_->dispatcher(), vel::cmd::kZoomIn);
    const float zoomed = vel::effectiveZoomPan(view, view.activePane).zoom;
    ASSERT_GT(zoomed, 4.0f);
    const int32_t shown = vel::paneSeriesIndex(view, state_.viewer.series, view.activePane);
    const QPoint card = window_->panelCardRect(shown).center();
    window_->panelPress(card);
    window_->panelRelease(card);
    EXPECT_EQ(vel::paneSeriesIndex(view, state_.viewer.series, view.activePane), shown);
    EXPECT_LT(vel::effectiveZoomPan(view, view.activePane).zoom, zoomed);
}

// The slider is visible with the fixture's study, hidden once the pane shows nothing and with a
// single image, and shown again after the 20-image series loads.
TEST_F(MainWindowOps, FrameSliderShowsOnlyForSeriesOfSeveralImages) {
    auto* slider = window_->findChild<vel::FrameSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->isVisible());
    vel::runCommand(window_->dispatcher(), vel::cmd::kClosePane); // nothing shown
    EXPECT_FALSE(slider->isVisible());
    window_->loadPaths({testing_support::testData() / "pydicom" / "test_files" / "CT_small.dcm"});
    settle();
    ASSERT_EQ(state_.viewer.series.size(), 1u); // one image
    EXPECT_FALSE(slider->isVisible());
    window_->loadPaths({testing_support::daikonSeries()});
    settle();
    EXPECT_TRUE(slider->isVisible());
}

// Leaving the viewport while a polygon is drawn drops the rubber band to the pointer until it comes
// back, and forgets the hovered series card.
TEST_F(MainWindowOps, LeavingTheViewportClearsTheRubberBand) {
    QWidget* vp = window_->viewport().widget();
    const QPoint c = vp->rect().center();
    window_->setTool(vel::toolClosedPolygon);
    for (QPoint p : {c, c + QPoint(60, 0)}) {
        testing_support::mouse(*vp, QEvent::MouseButtonPress, p);
        testing_support::mouse(*vp, QEvent::MouseButtonRelease, p);
    }
    // With two vertices placed, a move draws the rubber band; the screenshot taken next is the
    // image compared against after the pointer leaves.
    testing_support::mouse(*vp, QEvent::MouseMove, c + QPoint(60, 60));
    ASSERT_TRUE(state_.viewer.measures.polygonPending());
    const QImage banded = window_->viewport().grabImage();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(vp, &leave);
    settle();
    EXPECT_FALSE(state_.viewer.measures.hoverShown());
    EXPECT_NE(window_->viewport().grabImage(), banded); // the dashed lines are gone
    EXPECT_TRUE(state_.viewer.measures.polygonPending());
    // Moving back over the viewport shows the hover again, and the polygon has stayed pending
    // throughout.
    testing_support::mouse(*vp, QEvent::MouseMove, c + QPoint(60, 60));
    EXPECT_TRUE(state_.viewer.measures.hoverShown());
}

} // namespace

// With argument 0, nothing is passed; with 1, the most recent entry is passed whole as one
// argument, keeping its spaces, quotes and &; with an empty list, nothing is passed.
TEST(NewWindowArguments, NewPassesNothingDuplicatePassesTheMostRecentEntry) {
    const vel::RecentList recent = {"/data/study one/\"quoted\" & more", "/data/older"};
    EXPECT_TRUE(vel::instanceArguments(0, recent).isEmpty());
    EXPECT_EQ(vel::instanceArguments(1, recent), QStringList{"/data/study one/\"quoted\" & more"});
    EXPECT_TRUE(vel::instanceArguments(1, {}).isEmpty());
}
