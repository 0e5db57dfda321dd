/*
 * Tests the MPR geometry and measurement functions on small synthetic volumes with non-square
 * voxels. The tests cover where each plane's image sits in a pane, the two-way mapping between
 * screen points and cursor voxels, rendered pixels against the voxel a point selects, the grey
 * lookup table, and millimetre lengths, angles, areas and probes. Every test builds its volume
 * with makeVolume, which calls makeSeries and then buildVolume. The rectangle returned by
 * mprImageRect is then the frame passed to every later mapping call, so those calls only agree if
 * they are given that same rectangle.
 */
#include "synthetic_series.h"
#include "volume/mpr_geometry.h"
#include "volume/mpr_measure.h"
#include "volume/volume_build.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

// The three planes in one array, so that loops cover each of them.
constexpr MprPlane kPlanes[3] = {MprPlane::axial, MprPlane::coronal, MprPlane::sagittal};

// A volume of columns x rows x slices with 0.5 x 0.75 mm pixels and `step` mm slices.
Volume makeVolume(int columns, int rows, int slices, float step, float normalZ = 1, float columnCosineY = 1) {
    SeriesShape shape;
    shape.columns = columns;
    shape.rows = rows;
    shape.slices = slices;
    shape.step = step;
    shape.normalZ = normalZ;
    shape.columnCosineY = columnCosineY;
    Volume v;
    Mask m;
    MprView view;
    std::string msg;
    // The series is local and ends when this function returns, while the volume is read by the
    // tests afterwards.
    const Series series = makeSeries(shape, voxelId);
    // EXPECT rather than ASSERT: a failed build reports msg and still returns v, so the test goes
    // on and fails at its own checks.
    EXPECT_TRUE(buildVolume(v, m, view, series, 0, 1, msg)) << msg;
    ownVoxels(v); // the series goes here
    return v;
}

} // namespace

TEST(MprGeometry, EachPlaneKeepsItsPhysicalAspect) {
    // 0.5 x 0.75 mm pixels and 2.5 mm slices: 20 x 16 x 8 voxels are 10 x 12 x 20 mm.
    const Volume v = makeVolume(20, 16, 8, 2.5f);
    // A pane whose shape differs from every plane's aspect, so each image rectangle is fitted
    // inside it rather than filling it.
    const PixelRect pane{400, 49, 400, 367};
    struct Case {
        MprPlane plane;
        double across, down;
    };
    // Across and down extents in mm: axial is x by y (20 × 0.5, 16 × 0.75), coronal is x by z (8 ×
    // 2.5), and sagittal is y by z.
    for (const Case& c :
         {Case{MprPlane::axial, 10, 12}, Case{MprPlane::coronal, 10, 20}, Case{MprPlane::sagittal, 12, 20}}) {
        SCOPED_TRACE(int(c.plane));
        const PixelRect r = mprImageRect(v, c.plane, pane);
        // For the axial plane, for example, the ratio must be 10 / 12 ≈ 0.833, within 0.01 after
        // rounding to whole pixels.
        EXPECT_NEAR(double(r.width) / r.height, c.across / c.down, 0.01);
        EXPECT_TRUE(r.width == pane.width || r.height == pane.height);
        EXPECT_EQ(r.left, pane.left + (pane.width - r.width) / 2);
        EXPECT_EQ(r.top, pane.top + (pane.height - r.height) / 2);
    }
    // An empty volume has no extent, so the rectangle is zero wide.
    EXPECT_EQ(mprImageRect(Volume{}, MprPlane::axial, pane).width, 0);
}

// Clicking where the crosshair is drawn selects the cursor voxel again, and the crosshair of a
// clicked voxel lies on pixels that show that voxel, in every plane, with and without flips.
TEST(MprGeometry, CrosshairAndClicksMapBothWaysOnNonSquareVoxels) {
    struct Flip {
        float normalZ, columnCosineY;
    };
    // The second pass negates both the slice normal and the column cosine, so the mapping is
    // checked with both axes mirrored.
    for (const Flip f : {Flip{1, 1}, Flip{-1, -1}}) {
        const Volume v = makeVolume(20, 16, 8, 2.5f, f.normalZ, f.columnCosineY);
        // Two pane sizes, so rounding is exercised at two different pixel scales.
        for (const PixelRect pane : {PixelRect{0, 40, 400, 367}, PixelRect{800, 40, 400, 130}}) {
            for (MprPlane plane : kPlanes) {
                SCOPED_TRACE(testing::Message()
                             << "plane " << int(plane) << " flipZ " << v.flipZ << " pane " << pane.height);
                const PixelRect r = mprImageRect(v, plane, pane);
                const PlaneAxes a = planeAxes(plane);
                const int32_t sizes[3] = {v.sizeX, v.sizeY, v.sizeZ};
                // Voxel to point to voxel: every across/down voxel of the plane, with the through
                // coordinate held from the starting cursor.
                for (int32_t i = 0; i < sizes[a.across]; ++i)
                    for (int32_t j = 0; j < sizes[a.down]; ++j) {
                        int32_t cursor[3] = {3, 5, 2};
                        cursor[a.across] = i;
                        cursor[a.down] = j;
                        int32_t x = 0, y = 0;
                        mprCrosshairPoint(v, plane, r, cursor, x, y);
                        ASSERT_GE(x, r.left);
                        ASSERT_LT(x, r.left + r.width);
                        int32_t back[3] = {0, 0, 0};
                        back[a.through] = cursor[a.through];
                        mprCursorFromPoint(v, plane, r, x, y, back);
                        ASSERT_EQ(back[a.across], i);
                        ASSERT_EQ(back[a.down], j);
                        EXPECT_EQ(back[a.through], cursor[a.through]);
                    }
                // Point to voxel to crosshair to voxel, sampling every 5th column and 7th row;
                // clicking the drawn crosshair must reselect the same voxel.
                for (int32_t y = r.top; y < r.top + r.height; y += 7)
                    for (int32_t x = r.left; x < r.left + r.width; x += 5) {
                        int32_t cursor[3] = {3, 5, 2};
                        mprCursorFromPoint(v, plane, r, x, y, cursor);
                        int32_t cx = 0, cy = 0;
                        mprCrosshairPoint(v, plane, r, cursor, cx, cy);
                        int32_t again[3] = {3, 5, 2};
                        mprCursorFromPoint(v, plane, r, cx, cy, again);
                        ASSERT_EQ(again[a.across], cursor[a.across]);
                        ASSERT_EQ(again[a.down], cursor[a.down]);
                    }
            }
        }
    }
}

TEST(MprGeometry, ClicksInTheMarginClampToTheEdgeVoxels) {
    const Volume v = makeVolume(20, 16, 8, 2.5f);
    const PixelRect r = mprImageRect(v, MprPlane::coronal, {0, 0, 400, 400});
    int32_t cursor[3] = {5, 5, 5};
    // A point left of and above the image clamps to column 0 and to the top row. On the coronal
    // plane the top row is slice 7, the last of 8.
    mprCursorFromPoint(v, MprPlane::coronal, r, -50, r.top - 30, cursor);
    EXPECT_EQ(cursor[0], 0);
    EXPECT_EQ(cursor[2], 7); // the top row is the highest slice
    // A point far right and below clamps to column 19 and slice 0. cursor[1], the coronal through
    // axis, stays at 5.
    mprCursorFromPoint(v, MprPlane::coronal, r, 1000, 1000, cursor);
    EXPECT_EQ(cursor[0], 19);
    EXPECT_EQ(cursor[2], 0);
    EXPECT_EQ(cursor[1], 5);
}

TEST(MprGeometry, PlanePixelsShowTheVoxelAClickSelects) {
    // Both flips are on, so the check covers mirrored rendering.
    const Volume v = makeVolume(20, 16, 8, 2.5f, -1, -1);
    Mask mask;
    // An empty mask of the volume's size, so rendered pixels carry only the grey value.
    createMask(mask, v.sizeX, v.sizeY, v.sizeZ);
    auto table = std::make_unique<GreyTable>();
    fillGreyTable(*table, v, 500, 1000);
    for (MprPlane plane : kPlanes) {
        SCOPED_TRACE(int(plane));
        const PixelRect r = mprImageRect(v, plane, {0, 0, 300, 200});
        const int32_t cursor[3] = {4, 9, 3};
        // Tightly packed rows: the stride passed to renderMprPlane is r.width.
        std::vector<uint32_t> pixels(size_t(r.width) * size_t(r.height));
        renderMprPlane(v, mask, plane, cursor, *table, r.width, r.height, pixels.data(), size_t(r.width));
        for (int32_t oy = 0; oy < r.height; oy += 3)
            for (int32_t ox = 0; ox < r.width; ox += 3) {
                int32_t vox[3];
                // Maps a pixel offset inside the image to the voxel it shows, taking the through
                // coordinate from cursor.
                mprVoxelAt(v, plane, r, ox, oy, cursor, vox);
                const uint8_t g = table->at(voxelAt(v, vox[0], vox[1], vox[2]));
                // An opaque grey in ARGB: alpha 0xFF and g in each of red, green and blue.
                ASSERT_EQ(pixels[size_t(oy) * size_t(r.width) + size_t(ox)],
                          0xFF000000u | g << 16 | g << 8 | g);
            }
    }
}

TEST(MprGeometry, GreyTableMatchesTheGammaOfEachValue) {
    Volume v;
    v.rescaleSlope = 2;
    v.rescaleIntercept = -1024;
    auto table = std::make_unique<GreyTable>();
    fillGreyTable(*table, v, 40, 400);
    // The int16 extremes plus values around the window. For example, s = 532 gives hu = 40 and f =
    // 200 / 400 = 0.5, so 255 × 0.5^0.4545 ≈ 186.1, which truncates to 186.
    for (int s : {-32768, 0, 400, 512, 532, 600, 700, 32767}) {
        const float hu = float(s) * 2 - 1024;
        const float f = std::clamp((hu - (40 - 200.0f)) / 400.0f, 0.0f, 1.0f);
        EXPECT_EQ(table->at(int16_t(s)), int(255.0f * std::pow(f, 0.45454544f))) << s;
    }
    // The table records the centre and width it was filled for, so a change of one in width is no
    // longer a match.
    EXPECT_TRUE(table->matches(v, 40, 400));
    EXPECT_FALSE(table->matches(v, 40, 401));
}

TEST(MprMeasure, ResultsAreInMillimetresOfTheVolume) {
    // 20 x 16 x 8 voxels of 0.5 x 0.75 x 2.5 mm: the coronal plane is 10 mm across, 20 mm down.
    const Volume v = makeVolume(20, 16, 8, 2.5f);
    const int32_t cursor[3] = {0, 4, 0};
    // Fractions (0,0) to (1,1) span the whole coronal plane, 10 mm across and 20 mm down.
    EXPECT_NEAR(mprLengthMm(v, MprPlane::coronal, cursor, {0, 0}, {1, 1}), std::hypot(10.0, 20.0), 1e-9);
    EXPECT_NEAR(mprLengthMm(v, MprPlane::axial, cursor, {0, 0.5}, {1, 0.5}), 10.0, 1e-9);
    EXPECT_NEAR(mprAngleDegrees(v, MprPlane::coronal, cursor, {1, 0}, {0, 0}, {0, 1}), 90.0, 1e-4);
    // Equal fractions are not equal millimetres: a half-width, half-height angle on the coronal plane.
    EXPECT_NEAR(mprAngleDegrees(v, MprPlane::coronal, cursor, {1, 0}, {0, 0}, {1, 1}),
                std::atan2(20.0, 10.0) * 180 / M_PI, 1e-3);
    const PixelRect r = mprImageRect(v, MprPlane::axial, {0, 0, 200, 240});
    // Fractions 0 to 0.5 in both directions of the axial plane give 5 mm × 6 mm = 30 mm².
    const MprAreaResult rect = mprAreaResult(v, MprPlane::axial, cursor, r, {0, 0}, {0.5, 0.5}, false);
    EXPECT_NEAR(rect.areaMm2, 5.0 * 6.0, 1e-9);
    // With the ellipse flag set, the area is the inscribed ellipse: 30 × π/4.
    EXPECT_NEAR(mprAreaResult(v, MprPlane::axial, cursor, r, {0, 0}, {0.5, 0.5}, true).areaMm2,
                30.0 * 0.7853982, 1e-6);
    // Slice 0, rows 0-7, columns 0-9: the mean of 10 y + x over the rectangle's pixels.
    EXPECT_NEAR(rect.meanHu, 10 * 3.5 + 4.5, 1.5);
    // A zero-size rectangle falls below kMinAreaMm2.
    EXPECT_LT(mprAreaResult(v, MprPlane::axial, cursor, r, {0.2, 0.2}, {0.2, 0.2}, false).areaMm2,
              kMinAreaMm2);
    // 0.52 × 20 columns is 10.4, giving column 10, and 0.1 × 16 rows is 1.6, giving row 1, so the
    // value is 10 × 1 + 10.
    EXPECT_EQ(*mprProbeHu(v, MprPlane::axial, cursor, {0.52, 0.1}), 10 * 1 + 10);
    // Fraction 1.0 lands one column past the last one, so no value is returned.
    EXPECT_FALSE(mprProbeHu(v, MprPlane::axial, cursor, {1.0, 0.1}));
}
