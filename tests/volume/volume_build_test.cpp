/*
 * Builds volumes from synthetic series made by makeSeries and checks buildVolume and its helpers.
 * The checks cover which series are refused and with which message, what a failed build leaves
 * behind, slice order and spacing, geometry and rescale, and signed reading of stored values. They
 * also cover coordinate clamping in voxelAt, whether a mask is kept or replaced, and
 * ensureVolumeForSeries rebuilding only on a mismatch. A built Volume keeps pointers into its
 * Series' pixel buffers until ownVoxels copies them, so each Built holds the series and its volume
 * together on the heap and cannot be copied.
 */
#include "load/text_table.h"
#include "synthetic_series.h"
#include "volume/volume_build.h"
#include "volume_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vel;
using namespace volume_test;

namespace {

// The series lives beside its volume, which reads its pixels in place.
struct Built {
    // The volume's plane pointers aim into these images' pixel buffers, so this series must stay
    // unchanged while the volume borrows them.
    Series series;
    Volume volume;
    Mask mask;
    MprView view;
    // Receives buildVolume's failure text, compared against the text table in the refusal test.
    std::string message;
    bool ok = false;
    Built() = default;
    // A copy's volume would still point into the first Built's series, which is why copying is
    // deleted.
    Built(const Built&) = delete;
};

// The series is moved into the heap object before building, so the volume's pointers target
// b->series and not the argument; 40 and 400 become the view's window centre and width.
std::unique_ptr<Built> build(Series series) {
    auto b = std::make_unique<Built>();
    b->series = std::move(series);
    b->ok = buildVolume(b->volume, b->mask, b->view, b->series, 40, 400, b->message);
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
    // Each case spoils one property of an otherwise valid default series; messages are looked up
    // by key so they match the language in force.
    const Case cases[] = {
        {"one image", [](Series& s) { s.images.resize(1); }, kMsgTooFewSlices},
        {"second slice narrower", [](Series& s) { s.images[1].columns = 3; }, kMsgSliceMismatch},
        {"colour slice", [](Series& s) { s.images[2].isColor = true; }, kMsgSliceMismatch},
        {"8-bit slice", [](Series& s) { s.images[0].bitsAllocated = 8; }, kMsgSliceMismatch},
        {"all at one position",
         [](Series& s) {
             // With every image at the same z there is no slice direction, which gives
             // kMsgNoGeometry.
             for (DicomImage& im : s.images) im.imagePosition[2] = 7;
         },
         kMsgNoGeometry},
        {"short pixel buffer", [](Series& s) { s.images[3].pixels.resize(5); }, kMsgShortPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Series series = makeSeries(shape, voxelId);
        c.spoil(series);
        const auto b = build(std::move(series));
        EXPECT_FALSE(b->ok);
        EXPECT_EQ(b->message, lookupText(c.message));
    }
}

TEST(BuildVolume, FailureBeforeTheFillKeepsThePreviousVolume) {
    SeriesShape shape;
    const auto b = build(makeSeries(shape, voxelId));
    ASSERT_TRUE(b->ok);
    Series flat = makeSeries(shape, voxelId);
    for (DicomImage& im : flat.images) im.imagePosition[2] = 1;
    // Equal positions are caught before any voxel is touched, so the earlier volume stays whole.
    EXPECT_FALSE(buildVolume(b->volume, b->mask, b->view, flat, 0, 1, b->message));
    EXPECT_TRUE(b->volume.hasVoxels());
    EXPECT_EQ(voxelAt(b->volume, 3, 2, 4), voxelId(3, 2, 4));

    Series shortOne = makeSeries(shape, voxelId);
    // One byte short is found only while filling, by which time the old voxels are already gone,
    // so the volume ends empty.
    shortOne.images[1].pixels.pop_back();
    EXPECT_FALSE(buildVolume(b->volume, b->mask, b->view, shortOne, 0, 1, b->message));
    EXPECT_FALSE(b->volume.hasVoxels());
    EXPECT_TRUE(b->volume.voxels.empty());
}

TEST(BuildVolume, ReverseOrderGivesTheSameVoxelsAndMapsImagesToSlices) {
    SeriesShape shape;
    const auto forward = build(makeSeries(shape, voxelId));
    // The true argument makes the images come in reverse order; sorting must still give the same
    // voxels, with image i landing in slice slices-1-i.
    const auto reverse = build(makeSeries(shape, voxelId, true));
    ASSERT_TRUE(forward->ok && reverse->ok);
    EXPECT_EQ(allVoxels(forward->volume), allVoxels(reverse->volume));
    for (int i = 0; i < shape.slices; ++i) {
        EXPECT_EQ(sliceOfImage(forward->volume, i), i);
        EXPECT_EQ(sliceOfImage(reverse->volume, i), shape.slices - 1 - i);
    }
    // Image indices outside 0..slices-1 map to -1.
    EXPECT_EQ(sliceOfImage(forward->volume, -1), -1);
    EXPECT_EQ(sliceOfImage(forward->volume, shape.slices), -1);
}

TEST(BuildVolume, SliceSpacingIsTheAverageStep) {
    SeriesShape two;
    two.slices = 2;
    two.step = 5;
    // Two slices 5 mm apart give a spacing of 5.
    EXPECT_FLOAT_EQ(build(makeSeries(two, voxelId))->volume.spacingZ, 5.0f);

    // 99 slices at 1 mm with one position skipped: they span 99 mm and are placed at 99/98.
    SeriesShape gap;
    gap.slices = 99;
    gap.step = 1;
    Series series = makeSeries(gap, voxelId);
    // Shifting images 50 to 98 up by 1 mm leaves one doubled gap between 49 and 50, so the stack
    // spans 0..99 mm.
    for (int k = 50; k < 99; ++k) series.images[size_t(k)].imagePosition[2] += 1;
    const auto b = build(std::move(series));
    ASSERT_TRUE(b->ok);
    EXPECT_NEAR(b->volume.spacingZ, 99.0 / 98.0, 1e-5);
    // The gap adds no slice: the count stays 99, spread evenly at 99/98 ≈ 1.0102 mm.
    EXPECT_EQ(b->volume.sizeZ, 99);
}

TEST(BuildVolume, TakesGeometryAndRescaleFromTheRightSlices) {
    SeriesShape shape;
    // A negative slice normal and column cosine are expected to set flipZ and flipY.
    shape.normalZ = -1;
    shape.columnCosineY = -1;
    Series series = makeSeries(shape, voxelId, true);
    series.images.back().rescaleIntercept = -1024; // slice 0 after ordering, not the first image
    const auto built = build(std::move(series));
    const Built& b = *built;
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.volume.flipZ);
    EXPECT_TRUE(b.volume.flipY);
    EXPECT_EQ(b.volume.rescaleIntercept, -1024);
    EXPECT_EQ(b.volume.spacingX, 0.5f);
    EXPECT_EQ(b.volume.spacingY, 0.75f);
    EXPECT_EQ(b.volume.seriesUid, "1.2.3");
    // The cursor starts at half of each size rounded down: 4/2 = 2, 3/2 = 1 and 5/2 = 2.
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
    // Every stored value has the bit pattern of 40000, which does not fit a signed 16-bit number.
    const auto b = build(makeSeries(shape, [](int, int, int) { return int16_t(uint16_t(40000)); }));
    ASSERT_TRUE(b->ok);
    EXPECT_EQ(voxelAt(b->volume, 0, 0, 0), int16_t(40000 - 65536));
    // -25536 * 2 + 10 = -51062 HU: slope and intercept apply to the signed value.
    EXPECT_FLOAT_EQ(huAt(b->volume, 0, 0, 0), (40000 - 65536) * 2.0f + 10);
}

TEST(VoxelAt, ClampsEachCoordinate) {
    const auto b = build(makeSeries(SeriesShape{}, voxelId));
    // Each coordinate is clamped to 0..size-1 on its own; the default series is 4 x 3 x 5, so 99
    // lands on (3, 2, 4).
    EXPECT_EQ(voxelAt(b->volume, -5, 1, 2), voxelId(0, 1, 2));
    EXPECT_EQ(voxelAt(b->volume, 99, 99, 99), voxelId(3, 2, 4));
    // A volume with no voxels reads 0 instead of failing.
    EXPECT_EQ(voxelAt(Volume{}, 0, 0, 0), 0);
}

TEST(MaskBinding, SameSizeKeepsTheMaskAnotherSizeReplacesIt) {
    SeriesShape shape;
    const auto built = build(makeSeries(shape, voxelId));
    Built& b = *built;
    ASSERT_TRUE(maskIsBound(b.mask, b.volume));
    // Paints a sphere of radius 1 around voxel (1, 1, 1) so the mask has a count to watch.
    paintSphere(b.mask, b.volume, 1, 1, 1, 1, 1);
    const uint64_t painted = b.mask.count;

    SeriesShape other = shape;
    other.uid = "9.9";
    const Series second = makeSeries(other, voxelId);
    // Another series of the same dimensions keeps the painted mask, even with a different uid.
    ASSERT_TRUE(buildVolume(b.volume, b.mask, b.view, second, 0, 1, b.message));
    EXPECT_EQ(b.mask.count, painted);

    other.slices = 6;
    const Series third = makeSeries(other, voxelId);
    // A different slice count replaces the mask with an empty one of the new size.
    ASSERT_TRUE(buildVolume(b.volume, b.mask, b.view, third, 0, 1, b.message));
    EXPECT_EQ(b.mask.count, 0u);
    EXPECT_EQ(b.mask.sizeZ, 6);
}

TEST(EnsureVolumeForSeries, BuildsOnlyWhenTheVolumeDoesNotMatch) {
    const auto built = build(makeSeries(SeriesShape{}, voxelId));
    Built& b = *built;
    const Series& series = b.series;
    b.view.cursor[0] = 3; // a rebuild would reset it
    // Same series with voxels present: no rebuild, shown by the cursor keeping 3.
    EXPECT_TRUE(ensureVolumeForSeries(b.volume, b.mask, b.view, series, 0, 1));
    EXPECT_EQ(b.view.cursor[0], 3);

    releaseVoxels(b.volume); // the MPR window was closed
    // With the voxels released, the same call rebuilds them from the series.
    EXPECT_TRUE(ensureVolumeForSeries(b.volume, b.mask, b.view, series, 0, 1));
    EXPECT_EQ(voxelAt(b.volume, 0, 0, 0), voxelId(0, 0, 0));

    Series single = series;
    single.images.resize(1);
    // A series that cannot build makes the call report false.
    EXPECT_FALSE(ensureVolumeForSeries(b.volume, b.mask, b.view, single, 0, 1));
}

// The volume reads the series' own pixel buffers: no second copy of the series.
TEST(BuildVolume, ReadsTheSeriesPixelsInPlace) {
    const auto b = build(makeSeries(SeriesShape{}, voxelId, true));
    ASSERT_TRUE(b->ok);
    EXPECT_TRUE(b->volume.borrowsPixels());
    EXPECT_TRUE(b->volume.ownedVoxels.empty());
    for (size_t i = 0; i < b->series.images.size(); ++i) {
        // The reverse order makes image i land in slice sizeZ-1-i, so planes are matched through
        // sliceOfImage, not by index.
        const int32_t z = sliceOfImage(b->volume, int64_t(i));
        ASSERT_GE(z, 0);
        EXPECT_EQ(static_cast<const void*>(b->volume.voxels[size_t(z)]),
                  static_cast<const void*>(b->series.images[i].pixels.data()));
    }
}

// Once it owns a copy, or has let its values go, the volume reads nothing of the series: its
// pixels may change or go (under the sanitizer build a read of freed pixels fails here).
TEST(BuildVolume, OwnedOrReleasedVoxelsNoLongerReadTheSeries) {
    const auto built = build(makeSeries(SeriesShape{}, voxelId, true));
    Built& b = *built;
    ASSERT_TRUE(b.ok);
    paintSphere(b.mask, b.volume, 1, 1, 1, 1, 1);
    const std::vector<int16_t> before = allVoxels(b.volume);
    // ownVoxels copies the planes into ownedVoxels and repoints them there.
    ownVoxels(b.volume);
    EXPECT_FALSE(b.volume.borrowsPixels());
    EXPECT_TRUE(b.volume.hasVoxels());
    // Overwriting and then clearing the series must not change what the volume reads.
    for (DicomImage& im : b.series.images) std::fill(im.pixels.begin(), im.pixels.end(), uint8_t(0x55));
    EXPECT_EQ(allVoxels(b.volume), before);
    b.series.images.clear();
    EXPECT_EQ(allVoxels(b.volume), before);
    ownVoxels(b.volume); // already owned: nothing changes
    EXPECT_EQ(allVoxels(b.volume), before);

    const uint64_t painted = b.mask.count;
    // releaseVoxels drops the values but keeps the sizes, and the mask stays bound with its
    // painted count; reads then give 0.
    releaseVoxels(b.volume);
    EXPECT_FALSE(b.volume.hasVoxels());
    EXPECT_FALSE(b.volume.borrowsPixels());
    EXPECT_EQ(voxelAt(b.volume, 1, 1, 1), 0);
    EXPECT_EQ(b.volume.sizeZ, SeriesShape{}.slices);
    EXPECT_TRUE(maskIsBound(b.mask, b.volume));
    EXPECT_EQ(b.mask.count, painted);
}

// A copy of an owning volume reads its own values: they stay when the original goes.
TEST(BuildVolume, ACopyOfAnOwningVolumeReadsItsOwnValues) {
    auto b = build(makeSeries(SeriesShape{}, voxelId));
    ASSERT_TRUE(b->ok);
    const std::vector<int16_t> values = allVoxels(b->volume);
    // A copy made while borrowing points into the same series buffers and reads the same values.
    const Volume borrowing = b->volume;
    EXPECT_TRUE(borrowing.borrowsPixels());
    EXPECT_EQ(allVoxels(borrowing), values);
    ownVoxels(b->volume);
    const Volume copy = b->volume;
    Volume assigned;
    assigned = b->volume;
    // The copy's first plane is the start of its own ownedVoxels, so copying repoints the planes
    // rather than keeping the source's addresses.
    EXPECT_EQ(copy.voxels[0], copy.ownedVoxels.data());
    // With 5 slices the last plane begins 4 planes into the assigned volume's own buffer.
    EXPECT_EQ(assigned.voxels.back(), assigned.ownedVoxels.data() + assigned.planeCount() * 4);
    // Destroying the source, series and all, must leave both copies readable.
    b.reset();
    EXPECT_FALSE(copy.borrowsPixels());
    EXPECT_EQ(allVoxels(copy), values);
    EXPECT_EQ(allVoxels(assigned), values);
}
