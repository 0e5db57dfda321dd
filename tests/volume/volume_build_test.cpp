#include "synthetic_series.h"
#include "volume/volume_build.h"

#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

struct Built {
    Volume volume;
    Mask mask;
    MprView view;
    std::string message;
    bool ok = false;
};

Built build(const Series& series) {
    Built b;
    b.ok = buildVolume(b.volume, b.mask, b.view, series, 40, 400, b.message);
    return b;
}

} // namespace

TEST(BuildVolume, RefusesSeriesThatAreNotVolumes) {
    SeriesShape shape;
    struct Case {
        const char* name;
        std::function<void(Series&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"one image", [](Series& s) { s.images.resize(1); }, kMsgTooFewSlices},
        {"second slice narrower", [](Series& s) { s.images[1].columns = 3; }, kMsgSliceMismatch},
        {"colour slice", [](Series& s) { s.images[2].isColor = true; }, kMsgSliceMismatch},
        {"8-bit slice", [](Series& s) { s.images[0].bitsAllocated = 8; }, kMsgSliceMismatch},
        {"all at one position",
         [](Series& s) {
             for (DicomImage& im : s.images) im.imagePosition[2] = 7;
         },
         kMsgNoGeometry},
        {"short pixel buffer", [](Series& s) { s.images[3].pixels.resize(5); }, kMsgShortPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Series series = makeSeries(shape, voxelId);
        c.spoil(series);
        const Built b = build(series);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.message, c.message);
    }
}

TEST(BuildVolume, FailureBeforeTheFillKeepsThePreviousVolume) {
    SeriesShape shape;
    Built b = build(makeSeries(shape, voxelId));
    ASSERT_TRUE(b.ok);
    Series flat = makeSeries(shape, voxelId);
    for (DicomImage& im : flat.images) im.imagePosition[2] = 1;
    EXPECT_FALSE(buildVolume(b.volume, b.mask, b.view, flat, 0, 1, b.message));
    EXPECT_TRUE(b.volume.hasVoxels());
    EXPECT_EQ(voxelAt(b.volume, 3, 2, 4), voxelId(3, 2, 4));

    Series shortOne = makeSeries(shape, voxelId);
    shortOne.images[1].pixels.pop_back();
    EXPECT_FALSE(buildVolume(b.volume, b.mask, b.view, shortOne, 0, 1, b.message));
    EXPECT_TRUE(b.volume.voxels.empty());
}

TEST(BuildVolume, ReverseOrderGivesTheSameVoxelsAndMapsImagesToSlices) {
    SeriesShape shape;
    const Built forward = build(makeSeries(shape, voxelId));
    const Built reverse = build(makeSeries(shape, voxelId, true));
    ASSERT_TRUE(forward.ok && reverse.ok);
    EXPECT_EQ(forward.volume.voxels, reverse.volume.voxels);
    for (int i = 0; i < shape.slices; ++i) {
        EXPECT_EQ(sliceOfImage(forward.volume, i), i);
        EXPECT_EQ(sliceOfImage(reverse.volume, i), shape.slices - 1 - i);
    }
    EXPECT_EQ(sliceOfImage(forward.volume, -1), -1);
    EXPECT_EQ(sliceOfImage(forward.volume, shape.slices), -1);
}

TEST(BuildVolume, SliceSpacingIsTheAverageStep) {
    SeriesShape two;
    two.slices = 2;
    two.step = 5;
    EXPECT_FLOAT_EQ(build(makeSeries(two, voxelId)).volume.spacingZ, 5.0f);

    // 99 slices at 1 mm with one position skipped: they span 99 mm and are placed at 99/98.
    SeriesShape gap;
    gap.slices = 99;
    gap.step = 1;
    Series series = makeSeries(gap, voxelId);
    for (int k = 50; k < 99; ++k) series.images[size_t(k)].imagePosition[2] += 1;
    const Built b = build(series);
    ASSERT_TRUE(b.ok);
    EXPECT_NEAR(b.volume.spacingZ, 99.0 / 98.0, 1e-5);
    EXPECT_EQ(b.volume.sizeZ, 99);
}

TEST(BuildVolume, TakesGeometryAndRescaleFromTheRightSlices) {
    SeriesShape shape;
    shape.normalZ = -1;
    shape.columnCosineY = -1;
    Series series = makeSeries(shape, voxelId, true);
    series.images.back().rescaleIntercept = -1024; // slice 0 after ordering, not the first image
    const Built b = build(series);
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.volume.flipZ);
    EXPECT_TRUE(b.volume.flipY);
    EXPECT_EQ(b.volume.rescaleIntercept, -1024);
    EXPECT_EQ(b.volume.spacingX, 0.5f);
    EXPECT_EQ(b.volume.spacingY, 0.75f);
    EXPECT_EQ(b.volume.seriesUid, "1.2.3");
    EXPECT_EQ(b.view.cursor[0], 2);
    EXPECT_EQ(b.view.cursor[1], 1);
    EXPECT_EQ(b.view.cursor[2], 2);
    EXPECT_EQ(b.view.windowCenter, 40);
    EXPECT_EQ(b.view.windowWidth, 400);
}

TEST(BuildVolume, StoredValuesAboveInt16ReadAsNegative) {
    SeriesShape shape;
    shape.slope = 2;
    shape.intercept = 10;
    const Built b = build(makeSeries(shape, [](int, int, int) { return int16_t(uint16_t(40000)); }));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(voxelAt(b.volume, 0, 0, 0), int16_t(40000 - 65536));
    EXPECT_FLOAT_EQ(huAt(b.volume, 0, 0, 0), (40000 - 65536) * 2.0f + 10);
}

TEST(VoxelAt, ClampsEachCoordinate) {
    const Built b = build(makeSeries(SeriesShape{}, voxelId));
    EXPECT_EQ(voxelAt(b.volume, -5, 1, 2), voxelId(0, 1, 2));
    EXPECT_EQ(voxelAt(b.volume, 99, 99, 99), voxelId(3, 2, 4));
    EXPECT_EQ(voxelAt(Volume{}, 0, 0, 0), 0);
}

TEST(MaskBinding, SameSizeKeepsTheMaskAnotherSizeReplacesIt) {
    SeriesShape shape;
    Built b = build(makeSeries(shape, voxelId));
    ASSERT_TRUE(maskIsBound(b.mask, b.volume));
    paintSphere(b.mask, b.volume, 1, 1, 1, 1, 1);
    const uint64_t painted = b.mask.count;

    SeriesShape other = shape;
    other.uid = "9.9";
    ASSERT_TRUE(buildVolume(b.volume, b.mask, b.view, makeSeries(other, voxelId), 0, 1, b.message));
    EXPECT_EQ(b.mask.count, painted);

    other.slices = 6;
    ASSERT_TRUE(buildVolume(b.volume, b.mask, b.view, makeSeries(other, voxelId), 0, 1, b.message));
    EXPECT_EQ(b.mask.count, 0u);
    EXPECT_EQ(b.mask.sizeZ, 6);
}

TEST(EnsureVolumeForSeries, BuildsOnlyWhenTheVolumeDoesNotMatch) {
    const Series series = makeSeries(SeriesShape{}, voxelId);
    Built b = build(series);
    b.volume.voxels[0] = 1234; // a rebuild would restore it
    EXPECT_TRUE(ensureVolumeForSeries(b.volume, b.mask, b.view, series, 0, 1));
    EXPECT_EQ(b.volume.voxels[0], 1234);

    b.volume.voxels = {}; // the MPR window was closed
    EXPECT_TRUE(ensureVolumeForSeries(b.volume, b.mask, b.view, series, 0, 1));
    EXPECT_EQ(b.volume.voxels[0], voxelId(0, 0, 0));

    Series single = series;
    single.images.resize(1);
    EXPECT_FALSE(ensureVolumeForSeries(b.volume, b.mask, b.view, single, 0, 1));
}
