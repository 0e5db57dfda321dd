#include "synthetic_series.h"
#include "volume/pane_voxel.h"
#include "volume/reformat_series.h"
#include "volume/volume_build.h"

#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

// A volume built from series 0 of the list, with its reformats appended as series 1 and 2.
struct Viewer {
    SeriesList list;
    Volume volume;
    Mask mask;
    MprView view;
    explicit Viewer(const SeriesShape& shape, bool reverse = false) {
        list.push_back(makeSeries(shape, voxelId, reverse));
        list[0].id = 1;
        std::string message;
        EXPECT_TRUE(buildVolume(volume, mask, view, list[0], 0, 1, message)) << message;
        EXPECT_EQ(appendReformatSeries(list, 0).size(), 2u);
    }
};

void expectVoxel(const std::optional<PaneVoxel>& v, int x, int y, int z, int radius) {
    ASSERT_TRUE(v);
    EXPECT_EQ(v->x, x);
    EXPECT_EQ(v->y, y);
    EXPECT_EQ(v->z, z);
    EXPECT_EQ(v->radius, radius);
}

} // namespace

TEST(PaneVoxel, AcquiredImagesMapThroughTheirSlice) {
    Viewer v(SeriesShape{}, true); // image 0 is slice 4
    expectVoxel(paneVoxel(v.volume, v.mask, v.list, 0, 0, 2.7f, 1.2f, 5), 2, 1, 4, 5);
    EXPECT_FALSE(paneVoxel(v.volume, v.mask, v.list, 0, 0, 4.0f, 1.0f, 5));             // right of the image
    expectVoxel(paneVoxel(v.volume, v.mask, v.list, 0, 0, -0.5f, 1.0f, 5), 0, 1, 4, 5); // truncated to 0
    EXPECT_FALSE(paneVoxel(v.volume, v.mask, v.list, 0, 0, -1.5f, 1.0f, 5));
    EXPECT_FALSE(paneVoxel(v.volume, v.mask, v.list, 0, 9, 1, 1, 5)); // no such image
}

TEST(PaneVoxel, ReformatsMapThroughTheCellGridWithAScaledRadius) {
    SeriesShape shape;
    shape.columns = 512;
    shape.rows = 512;
    shape.slices = 10;
    shape.columnCosineY = -1;
    Viewer v(shape); // cell grid 256 x 256 x 5: every ratio is 2
    // Coronal image 100, column 50, row 1: y' = 100, z' = 5 - 1 - 1.
    expectVoxel(paneVoxel(v.volume, v.mask, v.list, 1, 100, 50.9f, 1.5f, 5), 100, 200, 6, 10);
    // Sagittal image 7 with rows running upward: y' = 255 - 3.
    expectVoxel(paneVoxel(v.volume, v.mask, v.list, 2, 7, 3.0f, 4.0f, 1), 14, 504, 0, 2);
    // Points beyond the reformat image are clamped onto it.
    expectVoxel(paneVoxel(v.volume, v.mask, v.list, 1, 0, 900.0f, -20.0f, 5), 510, 0, 8, 10);
}

TEST(PaneVoxel, OtherSeriesAndUnboundMasksReachNothing) {
    Viewer v(SeriesShape{});
    SeriesShape other;
    other.uid = "7.7";
    v.list.push_back(makeSeries(other, voxelId));
    EXPECT_FALSE(paneVoxel(v.volume, v.mask, v.list, 3, 0, 1, 1, 5));
    EXPECT_FALSE(paneVoxel(v.volume, v.mask, v.list, 9, 0, 1, 1, 5));
    Mask unbound;
    createMask(unbound, 4, 3, 6);
    EXPECT_FALSE(paneVoxel(v.volume, unbound, v.list, 0, 0, 1, 1, 5));
    EXPECT_FALSE(paneVoxel(v.volume, unbound, v.list, 1, 0, 1, 1, 5));
}
