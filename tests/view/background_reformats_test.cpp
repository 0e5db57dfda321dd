// The reformats built off the user-interface thread and handed over on it, against the things a
// user does meanwhile: the list re-sorted, another load, the window closed, a key needing them now.

#include "view/background_reformats.h"

#include "qt_app.h"
#include "volume/synthetic_series.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

// Listed series carry an id, as the viewer gives them.
Series listed(Series s, uint32_t id) {
    s.id = id;
    return s;
}

Series volumeSeries(const std::string& uid, int size, uint32_t id) {
    SeriesShape shape;
    shape.columns = size;
    shape.rows = size;
    shape.slices = 100;
    shape.uid = uid;
    return listed(makeSeries(shape, [](int x, int y, int z) { return int16_t(x - y + z); }), id);
}

struct Arrival {
    size_t source = 0;
    std::string uid;
    bool onUiThread = false;
};

class BackgroundReformatsTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::qtApp(); }

    // Events run until something arrived or a generous limit passed.
    void waitForArrival() {
        for (int i = 0; i < 400 && arrivals_.empty(); ++i) testing_support::spin(10);
    }

    SeriesList list_;
    std::vector<Arrival> arrivals_;
    std::unique_ptr<BackgroundReformats> reformats_ =
        std::make_unique<BackgroundReformats>(list_, [this](size_t source, ReformatPair pair) {
            arrivals_.push_back({source, pair.sourceUid, QThread::currentThread() == qApp->thread()});
            appendReformatPair(list_, source, std::move(pair));
        });
};

} // namespace

TEST_F(BackgroundReformatsTest, ArriveOnTheUserInterfaceThreadForTheSourceWhereverItMoved) {
    list_.push_back(volumeSeries("1.1", 64, 1));
    list_.push_back(listed(makeSeries(SeriesShape{}, voxelId), 2));
    ASSERT_TRUE(reformats_->start(0));
    std::swap(list_[0], list_[1]); // re-sorted while the build runs
    waitForArrival();
    ASSERT_EQ(arrivals_.size(), 1u);
    EXPECT_EQ(arrivals_[0].source, 1u);
    EXPECT_TRUE(arrivals_[0].onUiThread);
    ASSERT_EQ(list_.size(), 4u);
    EXPECT_EQ(list_[2].sourceId, 1u);
    EXPECT_EQ(list_[2].images.front().seriesUid, "1.1-COR");
    EXPECT_FALSE(reformats_->building());
    EXPECT_FALSE(reformats_->start(1)) << "has both already";
    EXPECT_FALSE(reformats_->start(2)) << "a reformat gets none";
    list_.push_back(makeSeries(SeriesShape{}, voxelId));
    EXPECT_FALSE(reformats_->start(4)) << "a series the viewer has not listed";
}

// Another load cancels, drops the old list and starts on the new one; closing the window destroys
// the builder under way. Neither hands anything over later, and nothing reads freed pixels
// (the sanitizer build checks that).
TEST_F(BackgroundReformatsTest, ANewLoadOrClosingDropsTheBuildUnderWay) {
    list_.push_back(volumeSeries("1.1", 512, 1));
    ASSERT_TRUE(reformats_->start(0));
    reformats_->cancel();
    list_ = {listed(makeSeries(SeriesShape{}, voxelId), 2)};
    ASSERT_TRUE(reformats_->start(0));
    waitForArrival();
    ASSERT_EQ(arrivals_.size(), 1u);
    EXPECT_EQ(arrivals_[0].uid, "1.2.3");

    list_ = {volumeSeries("2.2", 512, 3)};
    ASSERT_TRUE(reformats_->start(0));
    reformats_.reset();
    list_.clear();
    testing_support::spin(100);
    EXPECT_EQ(arrivals_.size(), 1u);
}

TEST_F(BackgroundReformatsTest, FinishHandsOverAtOnceAndOnlyOnce) {
    list_.push_back(volumeSeries("1.1", 256, 1));
    ASSERT_TRUE(reformats_->start(0));
    reformats_->finish();
    ASSERT_EQ(arrivals_.size(), 1u);
    EXPECT_EQ(list_.size(), 3u);
    testing_support::spin(50); // the worker's queued "ready" finds nothing left
    EXPECT_EQ(arrivals_.size(), 1u);
    reformats_->finish();
    EXPECT_EQ(arrivals_.size(), 1u);
}
