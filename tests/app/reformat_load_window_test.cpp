// The reformats a load builds in the background, on the real main window under Xvfb: the first image
// shows before they exist and they join the series panel when ready; a key that needs them meanwhile,
// another load and closing the window; and the series that get none, which leave keys 1–3 alone.

#include "app/commands.h"
#include "app/main_window.h"
#include "view/reformat_panes.h"
#include "view/series_changes.h"

#include "app_data_env.h"
#include "main_window_fixture.h"
#include "volume/synthetic_series.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using namespace vel;

class ReformatLoadWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string why = testing_support::windowTestUnavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        testing_support::qtApp();
        window_ = std::make_unique<MainWindow>(state_, false);
        window_->show();
    }
    void key(int qtKey) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(window_->viewport().widget(), &press);
    }
    Viewer& viewer() { return state_.viewer; }

    testing_support::TempAppData appData_;
    AppState state_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(ReformatLoadWindowTest, FirstImageFirstThenTheReformatsJoinThePanel) {
    window_->loadPaths({testing_support::daikonSeries()});
    // The load has returned and the worker's result can only arrive through the event loop.
    ASSERT_EQ(viewer().series.size(), 1u);
    EXPECT_EQ(viewer().view.paneSeries[0], 0);
    ASSERT_TRUE(viewer().reformatBuild && viewer().reformatBuild->building());
    testing_support::waitForReformats(*window_);
    ASSERT_EQ(viewer().series.size(), 3u);
    EXPECT_GE(findReformat(viewer().series, 0, ReformatKind::coronal), 1);
    EXPECT_GE(findReformat(viewer().series, 0, ReformatKind::sagittal), 1);
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_FALSE(window_->panelCardRect(s).isEmpty()) << "card " << s;
        EXPECT_NE(seriesThumbnail(viewer(), s), nullptr) << "thumbnail " << s;
    }
    EXPECT_EQ(viewer().view.paneSeries[0], 0) << "their arrival leaves the panes alone";
}

TEST_F(ReformatLoadWindowTest, AKeyPressedWhileTheyAreBuiltMakesNoSecondPair) {
    window_->loadPaths({testing_support::daikonSeries()});
    ASSERT_EQ(viewer().series.size(), 1u);
    key(Qt::Key_3);
    ASSERT_EQ(viewer().series.size(), 3u);
    const int32_t coronal = findReformat(viewer().series, 0, ReformatKind::coronal);
    EXPECT_EQ(viewer().view.paneSeries, (std::vector<int32_t>{coronal}));
    testing_support::spin(100); // the worker's queued report finds nothing left to add
    EXPECT_EQ(viewer().series.size(), 3u);
}

// The sanitizer build checks that nothing reads the dropped list's pixels or the closed window.
TEST_F(ReformatLoadWindowTest, ANewLoadOrClosingTheWindowDropsTheBuild) {
    window_->loadPaths({testing_support::daikonSeries()});
    window_->loadPaths({testing_support::testData() / "pydicom" / "test_files" / "CT_small.dcm"});
    testing_support::spin(100);
    ASSERT_EQ(viewer().series.size(), 1u);
    EXPECT_EQ(viewer().series[0].images.size(), 1u);

    window_->loadPaths({testing_support::daikonSeries()});
    ASSERT_TRUE(viewer().reformatBuild && viewer().reformatBuild->building());
    window_.reset();
    EXPECT_FALSE(viewer().reformatBuild) << "closing the window stops the build";
    testing_support::spin(100);
    EXPECT_EQ(viewer().series.size(), 1u);
}

// Series that cannot have reformats get none, and keys 2 and 3 change nothing. Key 1 shows the
// acquired plane alone wherever a series of several 16-bit greyscale images is loaded, reformats
// or not; with none (colour, 8-bit, one image) it changes nothing either.
TEST_F(ReformatLoadWindowTest, SeriesWithoutReformatsLeaveTheKeysAlone) {
    struct Case {
        const char* name;
        std::function<void(Series&)> spoil;
        bool acquiredPlane; // key 1 shows it alone
    };
    const Case cases[] = {
        {"first and last image at one position",
         [](Series& s) { s.images.back().imagePosition[2] = s.images.front().imagePosition[2]; }, true},
        {"colour",
         [](Series& s) {
             for (DicomImage& im : s.images) {
                 im.isColor = true;
                 im.samplesPerPixel = 3;
                 im.bitsAllocated = im.bitsStored = 8;
                 im.highBit = 7;
                 im.pixels.assign(size_t(im.rows) * im.columns * 4, 200);
             }
         },
         false},
        {"8-bit",
         [](Series& s) {
             for (DicomImage& im : s.images) {
                 im.bitsAllocated = im.bitsStored = 8;
                 im.highBit = 7;
                 im.pixels.assign(size_t(im.rows) * im.columns, 100);
             }
         },
         false},
        {"one image", [](Series& s) { s.images.resize(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        volume_test::SeriesShape shape;
        shape.columns = shape.rows = 32;
        shape.slices = 8;
        Series series = volume_test::makeSeries(shape, volume_test::voxelId);
        c.spoil(series);
        SeriesList list;
        list.push_back(std::move(series));
        replaceSeriesList(viewer(), std::move(list), &window_->viewport());
        testing_support::waitForReformats(*window_);
        EXPECT_EQ(viewer().series.size(), 1u);

        for (int qtKey : {Qt::Key_2, Qt::Key_3, Qt::Key_1}) {
            runCommand(window_->dispatcher(), cmd::kLayoutFirst + 2);
            const ViewState before = viewer().view;
            key(qtKey);
            if (qtKey == Qt::Key_1 && c.acquiredPlane) {
                EXPECT_EQ(viewer().view.layout, 0);
                EXPECT_EQ(viewer().view.paneSeries, (std::vector<int32_t>{0}));
            } else {
                EXPECT_EQ(viewer().view.layout, before.layout) << "key " << qtKey - Qt::Key_0;
                EXPECT_EQ(viewer().view.paneSeries, before.paneSeries) << "key " << qtKey - Qt::Key_0;
            }
            EXPECT_EQ(viewer().series.size(), 1u);
        }
    }
}

} // namespace
