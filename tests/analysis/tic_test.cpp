/*
 * Tests computeTic, which reduces each frame of a series to the mean over a region: the default
 * square, a box, or an ellipse. It also tests ticTimes and ticTable, which turn acquisition times
 * and the curve into a text table. The ramp series makes each expected box mean easy to derive by
 * hand.
 */
#include "analysis/tic.h"

#include "analysis/region_statistics.h"
#include "series_builder.h"
#include "view/measure_results.h"

#include <gtest/gtest.h>

using namespace analysis_test;
using Shape = vel::TicRegion::Shape;

namespace {

// Stored value x + 100 y (+ frame), so a box mean is the value at its centre.
vel::Series ramp(int frames, uint32_t size) {
    vel::Series s;
    for (int k = 0; k < frames; ++k)
        s.images.push_back(grey16(
            size, size, [k](uint32_t x, uint32_t y) { return int(x + 100 * y) + k; }, false));
    return s;
}

} // namespace

TEST(Tic, DefaultSquareIsTheMiddle41By41) {
    const vel::Series s = ramp(3, 512);
    // An empty region gives a 41 × 41 square around the centre: 512 / 2 = 256, and 256 ± 20 spans
    // 236 … 276.
    const auto curve = vel::computeTic(s, {});
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->size(), 3u);
    // Box 236 … 276 in x and y: mean x 256, mean y 256.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ((*curve)[size_t(k)], float(uint16_t(256 + 100 * 256 + k)));
}

TEST(Tic, BoxIsTruncatedAndClippedAndOutsideGivesZero) {
    const vel::Series s = ramp(2, 20);
    // x 15.9 … 25 truncates to 15 and clips to 19, and y -4 … 3.7 clips to 0 … 3. The mean is then
    // x 17 and y 1.5, plus 1 in frame 1.
    vel::TicRegion box{Shape::Box, 15.9, -4, 25, 3.7}; // x 15 … 19, y 0 … 3 after clipping
    auto curve = vel::computeTic(s, box);
    ASSERT_TRUE(curve);
    EXPECT_FLOAT_EQ((*curve)[0], 17.0f + 100 * 1.5f);
    EXPECT_FLOAT_EQ((*curve)[1], 18.0f + 100 * 1.5f);
    // A box wholly outside the image gives 0 for every frame rather than no curve.
    curve = vel::computeTic(s, {Shape::Box, 30, 30, 40, 40});
    EXPECT_EQ(*curve, (std::vector<float>{0.0f, 0.0f}));
}

TEST(Tic, SmallerImagesCountOnlyTheirOwnPixels) {
    vel::Series s = ramp(1, 20);
    // The second image is only 2 rows high, so the 20 × 20 box averages just its 40 pixels, all 9.
    s.images.push_back(grey16(20, 2, [](uint32_t, uint32_t) { return 9; }));
    const auto curve = vel::computeTic(s, {Shape::Box, 0, 0, 19, 19});
    ASSERT_TRUE(curve);
    EXPECT_FLOAT_EQ((*curve)[1], 9.0f);
}

TEST(Tic, EllipseValueIsTheMeanTheEllipseToolShows) {
    vel::Series s = ramp(2, 64);
    // Frame 1 has slope 2.5, so the match per frame shows that both paths apply the rescale.
    s.images[1].rescaleSlope = 2.5f;
    vel::MeasureRecord rec;
    rec.type = vel::toolEllipse;
    rec.count = 2;
    rec.x[0] = 10.3f, rec.y[0] = 40.8f, rec.x[1] = 31.6f, rec.y[1] = 22.1f;
    const auto curve = vel::computeTic(s, {Shape::Ellipse, rec.x[0], rec.y[0], rec.x[1], rec.y[1]});
    ASSERT_TRUE(curve);
    for (size_t k = 0; k < 2; ++k) {
        vel::computeResult(s.images[k], rec);
        EXPECT_FLOAT_EQ((*curve)[k], float(rec.value2)) << k;
    }
    // Fewer pixels than the bounding box: the corner pixels are left out.
    const auto boxCurve = vel::computeTic(s, {Shape::Box, rec.x[0], rec.y[0], rec.x[1], rec.y[1]});
    EXPECT_NE((*curve)[0], (*boxCurve)[0]);
}

TEST(Tic, ColourAndEmptySeriesHaveNoCurve) {
    vel::Series s = ramp(1, 4);
    // Both an empty series and a colour series give an empty optional.
    EXPECT_FALSE(vel::computeTic(vel::Series{}, {}));
    s.images[0].isColor = true;
    EXPECT_FALSE(vel::computeTic(s, {}));
}

TEST(Tic, TableHasFramesTimesWhenKnownAndValues) {
    vel::Series s = ramp(3, 4);
    EXPECT_TRUE(vel::ticTimes(s).empty());
    // The times are hhmmss values. From 23:59:58 to 00:00:04 the count runs on past midnight,
    // giving 0, 1 and 6 seconds.
    s.images[0].acquisitionTime = 235958, s.images[1].acquisitionTime = 235959,
    s.images[2].acquisitionTime = 4;
    EXPECT_EQ(vel::ticTimes(s), (std::vector<double>{0, 1, 6}));
    // Without times the table has no time_s column, and values print in their shortest form, 2
    // rather than 2.0.
    EXPECT_EQ(vel::ticTable({1.5f, 2}, {}, '\t'), "frame\tvalue\n1\t1.5\n2\t2\n");
    EXPECT_EQ(vel::ticTable({1.5f, 2}, {0, 0.5}, ','), "frame,time_s,value\n1,0,1.5\n2,0.5,2\n");
}
