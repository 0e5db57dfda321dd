// Where the reformats are shown: placed when made, one plane alone (keys 1–3), the four-pane view;
// a series without reformats changes nothing.

#include "view/reformat_panes.h"
#include "volume/synthetic_series.h"

#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

// Every voxel of the synthetic series is 0; the tests look only at series counts and placement.
int16_t zero(int, int, int) { return 0; }

// Series 0 uses the default shape; series 1 has a slice step of 0 and its own uid, and the tests
// show it yields no reformats.
SeriesList volumeAndFlat() {
    SeriesShape flat;
    flat.step = 0;
    flat.uid = "9.9";
    return {makeSeries(SeriesShape{}, zero), makeSeries(flat, zero)};
}

} // namespace

TEST(ReformatPanes, NewReformatsAreSpreadOverA2x2LayoutAtTheMiddleSlice) {
    SeriesList list = volumeAndFlat();
    ViewState vs;
    vs.paneSeries = {0};
    const std::vector<size_t> added = appendReformatSeries(list, 0);
    ASSERT_EQ(added.size(), 2u);
    // The grid gets the source and the two new series (indices 2 and 3), with the fourth pane left
    // empty and the source pane active.
    placeReformats(vs, list, 0, added);
    EXPECT_EQ(vs.layout, kReformatGridLayout);
    EXPECT_EQ(vs.paneSeries, (std::vector<int32_t>{0, 2, 3, -1}));
    EXPECT_EQ(vs.activePane, 0);
    EXPECT_EQ(vs.currentFrame, 1); // 5 slices, 3 coronal images, 4 sagittal images
    // Made a second time: nothing new, nothing moves.
    EXPECT_TRUE(appendReformatSeries(list, 0).empty());
    EXPECT_EQ(list.size(), 4u);
    const ViewState before = vs;
    placeReformats(vs, list, 0, {});
    EXPECT_EQ(vs.paneSeries, before.paneSeries);
}

TEST(ReformatPanes, KeysShowOnePlaneAloneAndTheGridShowsAllThree) {
    SeriesList list = volumeAndFlat();
    appendReformatSeries(list, 0);
    ViewState vs;
    setLayout(vs, 3);
    vs.paneSeries = {0, 1, 2, 3, -1, -1};
    // Each key collapses the six-pane layout to a single pane holding that plane's series, makes
    // it active and resets zoom to 1; the acquired plane shows the source itself.
    vs.activePane = 4;
    for (auto [plane, shown] :
         {std::pair{ReformatPlane::coronal, 2}, {ReformatPlane::sagittal, 3}, {ReformatPlane::acquired, 0}}) {
        ASSERT_TRUE(showReformatPlane(vs, list, 0, plane));
        EXPECT_EQ(vs.layout, 0);
        EXPECT_EQ(vs.paneSeries, (std::vector<int32_t>{shown}));
        EXPECT_EQ(vs.activePane, 0);
        EXPECT_FLOAT_EQ(vs.zoom, 1.0f);
    }
    ASSERT_TRUE(arrangeReformatGrid(vs, list, 0));
    EXPECT_EQ(vs.layout, kReformatGridLayout);
    EXPECT_EQ(vs.paneSeries, (std::vector<int32_t>{0, 2, 3, -1}));
}

TEST(ReformatPanes, ASeriesWithoutReformatsChangesNothing) {
    SeriesList list = volumeAndFlat();
    EXPECT_TRUE(appendReformatSeries(list, 1).empty());
    ViewState vs;
    vs.paneSeries = {1};
    vs.zoom = 2;
    for (ReformatPlane plane : {ReformatPlane::coronal, ReformatPlane::sagittal})
        EXPECT_FALSE(showReformatPlane(vs, list, 1, plane));
    EXPECT_FALSE(arrangeReformatGrid(vs, list, 1));
    // A source index of -1 is refused too; none of the failing calls touch layout, panes or zoom.
    EXPECT_FALSE(showReformatPlane(vs, list, -1, ReformatPlane::acquired));
    EXPECT_EQ(vs.layout, 0);
    EXPECT_EQ(vs.paneSeries, (std::vector<int32_t>{1}));
    EXPECT_FLOAT_EQ(vs.zoom, 2.0f);
}
