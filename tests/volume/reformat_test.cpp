/*
 * Tests the cell volume built from a synthetic series, the coronal and sagittal image series made
 * from it, how they are appended to a series list, and the MPR pane bitmaps. Each test fixes every
 * stored value through a voxel function passed to makeSeries. It then reads pixels or voxels back
 * through two local readers and compares them with the function's value at that position.
 */
#include "synthetic_series.h"
#include "volume/cell_volume.h"
#include "volume/mpr_pane.h"
#include "volume/reformat_series.h"
#include "volume/volume_build.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;

namespace {

// Pixels are two bytes each, low byte first, so (r * columns + c) * 2 is the low byte; the OR
// rebuilds the unsigned word and the cast makes it signed again, as makeSlice stored it.
int16_t pixelAt(const DicomImage& im, int c, int r) {
    const size_t i = (size_t(r) * im.columns + size_t(c)) * 2;
    return int16_t(uint16_t(im.pixels[i] | im.pixels[i + 1] << 8));
}

// Voxels run x fastest, then y, then z: (x, y, z) sits at x + sizeX * (y + sizeY * z).
int16_t cellAt(const CellVolume& cell, int x, int y, int z) {
    return cell.voxels[size_t(x) + size_t(cell.sizeX) * (size_t(y) + size_t(cell.sizeY) * size_t(z))];
}

} // namespace

TEST(CellVolume, LargeSeriesIsHalvedWithDoubledSpacing) {
    SeriesShape shape;
    shape.columns = 512;
    shape.rows = 512;
    shape.slices = 300;
    shape.step = 1.25f;
    const auto cell = buildCellVolume(makeSeries(shape, [](int x, int, int z) { return int16_t(x + z); }));
    ASSERT_TRUE(cell);
    // Each axis halves, 512 to 256 and 300 to 150, and each spacing doubles from the synthetic 0.5
    // mm, 0.75 mm and 1.25 mm.
    EXPECT_EQ(cell->sizeX, 256);
    EXPECT_EQ(cell->sizeY, 256);
    EXPECT_EQ(cell->sizeZ, 150);
    EXPECT_FLOAT_EQ(cell->spacingX, 1.0f);
    EXPECT_FLOAT_EQ(cell->spacingY, 1.5f);
    EXPECT_FLOAT_EQ(cell->spacingZ, 2.5f);
    // Nearest neighbour: cell (i, j, k) takes column 2i of slice 2k.
    EXPECT_EQ(cellAt(*cell, 10, 3, 7), 20 + 14);
}

TEST(CellVolume, ConvertsEachSliceWithItsOwnRescaleAndClamps) {
    SeriesShape shape;
    Series series = makeSeries(shape, [](int, int, int) { return int16_t(30000); });
    series.images[1].rescaleSlope = 2;            // 60000 HU, clamped
    series.images[2].rescaleIntercept = -1024.5f; // truncated toward zero
    const auto cell = buildCellVolume(series);
    ASSERT_TRUE(cell);
    // Slice 0 keeps slope 1 and intercept 0, so 30000 passes through; slice 2 gives 30000 - 1024.5
    // = 28975.5, kept as 28975.
    EXPECT_EQ(cellAt(*cell, 0, 0, 0), 30000);
    EXPECT_EQ(cellAt(*cell, 0, 0, 1), 32767);
    EXPECT_EQ(cellAt(*cell, 0, 0, 2), 28975);
}

TEST(CellVolume, FailsWithoutExtentBetweenFirstAndLastImage) {
    Series series = makeSeries(SeriesShape{}, voxelId);
    // The last slice is moved onto the first one's z, so the span between them is zero.
    series.images.back().imagePosition[2] = series.images.front().imagePosition[2];
    EXPECT_FALSE(buildCellVolume(series));
    Series shortSlice = makeSeries(SeriesShape{}, voxelId);
    // Three bytes cannot hold the 4 x 3 two-byte pixels of slice 2, so the build refuses the
    // series.
    shortSlice.images[2].pixels.resize(3);
    EXPECT_FALSE(buildCellVolume(shortSlice));
}

TEST(ReformatSeries, CoronalAndSagittalPixelsFollowTheSourceOrientation) {
    struct Case {
        const char* name;
        float normalZ, columnCosineY;
    };
    for (const Case& c : {Case{"head first", 1, 1}, Case{"feet first", -1, 1}, Case{"rows upward", 1, -1}}) {
        SCOPED_TRACE(c.name);
        SeriesShape shape;
        shape.normalZ = c.normalZ;
        shape.columnCosineY = c.columnCosineY;
        const Series series = makeSeries(shape, voxelId);
        const auto cell = buildCellVolume(series);
        ASSERT_TRUE(cell);
        const auto cor = makeReformatSeries(*cell, series.images.front(), ReformatKind::coronal);
        const auto sag = makeReformatSeries(*cell, series.images.front(), ReformatKind::sagittal);
        // The default 4 x 3 x 5 series gives one coronal image per row (3) and one sagittal image
        // per column (4), both with the 5 slices as image rows.
        ASSERT_EQ(cor.size(), 3u);
        ASSERT_EQ(sag.size(), 4u);
        EXPECT_EQ(cor[0].columns, 4u);
        EXPECT_EQ(sag[0].columns, 3u);
        EXPECT_EQ(cor[0].rows, 5u);
        for (int r = 0; r < 5; ++r) {
            // Head first puts the highest slice on row 0 (z = 4); feet first puts slice 0 there.
            const int z = c.normalZ < 0 ? r : 4 - r;
            for (int col = 0; col < 4; ++col) EXPECT_EQ(pixelAt(cor[1], col, r), voxelId(col, 1, z));
            for (int col = 0; col < 3; ++col) {
                // Sagittal columns walk y, reversed when the column cosine is negative; the
                // coronal check keeps y = 1 in every case.
                const int y = c.columnCosineY < 0 ? 2 - col : col;
                EXPECT_EQ(pixelAt(sag[2], col, r), voxelId(2, y, z));
            }
        }
    }
}

TEST(ReformatSeries, ImagesDescribeTheirPlane) {
    const Series series = makeSeries(SeriesShape{}, voxelId);
    const auto cell = buildCellVolume(series);
    ASSERT_TRUE(cell);
    const auto cor = makeReformatSeries(*cell, series.images.front(), ReformatKind::coronal);
    const auto sag = makeReformatSeries(*cell, series.images.front(), ReformatKind::sagittal);
    EXPECT_EQ(cor[2].seriesUid, "1.2.3-COR");
    EXPECT_EQ(sag[2].seriesUid, "1.2.3-SAG");
    EXPECT_EQ(cor[2].seriesDescription, "Synthetic Cor");
    EXPECT_EQ(sag[2].seriesDescription, "Synthetic Sag");
    EXPECT_EQ(cor[2].instanceNumber, 2);
    EXPECT_EQ(cor[2].positionKey, 1500); // 2 rows of 0.75 mm
    EXPECT_EQ(sag[3].positionKey, 1500); // 3 columns of 0.5 mm
    // Coronal pixels span the source columns (0.5 mm) and sagittal pixels its rows (0.75 mm); both
    // take the 2 mm slice step vertically.
    EXPECT_FLOAT_EQ(cor[0].pixelSpacingX, 0.5f);
    EXPECT_FLOAT_EQ(sag[0].pixelSpacingX, 0.75f);
    EXPECT_FLOAT_EQ(cor[0].pixelSpacingY, 2.0f);
    EXPECT_TRUE(cor[0].pixelSigned);
    EXPECT_EQ(cor[0].windowWidth, 400);
    EXPECT_EQ(cor[0].modality, "CT");
}

TEST(AppendReformatSeries, AddsEachKindOnceAndRecordsTheGrid) {
    SeriesList list{makeSeries(SeriesShape{}, voxelId)};
    list[0].id = 7;
    const auto first = appendReformatSeries(list, 0);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1].reformatted);
    EXPECT_EQ(list[1].sourceId, 7u);
    // The source records its 4 columns as gridX, and the sagittal series its 5 slices as gridZ.
    EXPECT_EQ(list[0].gridX, 4);
    EXPECT_EQ(list[2].gridZ, 5);
    // A second call for the same source adds nothing, so the list stays at three series.
    EXPECT_TRUE(appendReformatSeries(list, 0).empty());
    EXPECT_TRUE(appendReformatSeries(list, 1).empty()); // a reformat gets none of its own
    EXPECT_EQ(list.size(), 3u);
}

TEST(MprPane, BitmapSizesFollowThePlaneAspect) {
    struct Case {
        const char* name;
        int columns, rows, slices;
        MprPlane plane;
        int height;
    };
    const Case cases[] = {
        {"axial 512x512x40", 512, 512, 40, MprPlane::axial, 256},
        {"coronal 512x512x40", 512, 512, 40, MprPlane::coronal, 20},
        {"sagittal 512x512x40", 512, 512, 40, MprPlane::sagittal, 20},
        {"coronal of 3 slices", 512, 512, 3, MprPlane::coronal, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeriesShape shape;
        shape.columns = c.columns;
        shape.rows = c.rows;
        shape.slices = c.slices;
        Volume v;
        Mask m;
        MprView view;
        std::string msg;
        const Series series = makeSeries(shape, [](int, int, int) { return int16_t(0); });
        ASSERT_TRUE(buildVolume(v, m, view, series, 0, 1, msg));
        const MprImage img = renderMprPane(v, m, c.plane, view);
        // Every pane is 256 pixels wide with four bytes per pixel; only the height follows the
        // plane.
        EXPECT_EQ(img.width, 256);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.rgba.size(), size_t(256 * c.height * 4));
    }
}

TEST(MprPane, WindowsWithGammaAndTintsTheMask) {
    SeriesShape shape;
    shape.columns = 2;
    shape.rows = 2;
    shape.slices = 2;
    Volume v;
    Mask m;
    MprView view;
    std::string msg;
    // Column 0 holds 100, column 1 holds 300: a window of 200 +- 200 puts them at 0.25 and 0.75.
    const Series series = makeSeries(shape, [](int x, int, int) { return int16_t(x ? 300 : 100); });
    ASSERT_TRUE(buildVolume(v, m, view, series, 200, 400, msg));
    view.cursor[2] = 0;
    m.bytes[1] = 1; // voxel (1, 0, 0)
    m.count = 1;
    const MprImage img = renderMprPane(v, m, MprPlane::axial, view);
    ASSERT_EQ(img.height, 256);
    // px(j, i) gives the RGBA of column j, row i; rows 10 and 200 lie in voxel rows 0 and 1 of the
    // 256-pixel pane.
    auto px = [&](int j, int i) { return &img.rgba[(size_t(i) * 256 + size_t(j)) * 4]; };
    // Grey is the windowed fraction raised to the power 1/2.2 and scaled to 255.
    const int g0 = int(255.0f * std::pow(0.25f, 0.45454544f));
    const int g1 = int(255.0f * std::pow(0.75f, 0.45454544f));
    EXPECT_EQ(px(0, 200)[0], g0);
    EXPECT_EQ(px(0, 200)[1], g0);
    EXPECT_EQ(px(200, 200)[0], g1); // row 1: not masked
    // The masked pixel keeps 45% of its grey plus a fixed amount per channel, and stays opaque.
    EXPECT_EQ(px(200, 10)[0], int(0.45f * g1 + 38.5f));
    EXPECT_EQ(px(200, 10)[1], int(0.45f * g1 + 121.0f));
    EXPECT_EQ(px(200, 10)[2], int(0.45f * g1 + 49.5f));
    EXPECT_EQ(px(200, 10)[3], 255);
}

TEST(MprPane, FeetFirstShowsSliceZeroAtTheTopOfTheCoronalPane) {
    SeriesShape shape;
    shape.columns = 8;
    shape.rows = 8;
    shape.slices = 16;
    for (float normalZ : {1.0f, -1.0f}) {
        SCOPED_TRACE(normalZ);
        shape.normalZ = normalZ;
        Volume v;
        Mask m;
        MprView view;
        std::string msg;
        // Only slice 0 is bright: 1000 in a window of 500 +- 500 maps to 1.0, so its pixels read
        // 255.
        const Series series = makeSeries(shape, [](int, int, int z) { return int16_t(z == 0 ? 1000 : 0); });
        ASSERT_TRUE(buildVolume(v, m, view, series, 500, 1000, msg));
        const MprImage img = renderMprPane(v, m, MprPlane::coronal, view);
        // rgba[0] is the red of the top-left pixel; the other index is the first pixel of the last
        // row.
        const bool topBright = img.rgba[0] == 255,
                   bottomBright = img.rgba[size_t(img.height - 1) * 256 * 4] == 255;
        EXPECT_EQ(topBright, normalZ < 0);
        EXPECT_EQ(bottomBright, normalZ > 0);
    }
}

TEST(MprPane, EmptyVolumeGivesNoImage) {
    EXPECT_EQ(renderMprPane(Volume{}, Mask{}, MprPlane::axial, MprView{}).width, 0);
}
