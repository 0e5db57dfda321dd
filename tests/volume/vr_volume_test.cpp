// The renderer's grids: resampling, smoothing, normals, bricks, the region, and the series refused.

#include "load/text_table.h"
#include "synthetic_series.h"
#include "volume/vr_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace vel;
using namespace volume_test;

namespace {

// Stored values are Hounsfield values: slope 1, intercept 0.
Series huSeries(int columns, int rows, int slices, const VoxelFn& fn) {
    SeriesShape shape;
    shape.columns = columns;
    shape.rows = rows;
    shape.slices = slices;
    return makeSeries(shape, fn);
}

// A density grid of the given sides whose byte at voxel index i is fill(i).
VrVolume densityGrid(const std::array<int32_t, 3>& size, uint8_t (*fill)(size_t)) {
    // Only the density bytes are filled; the gradient and brick grids stay empty, so tests that
    // need them call buildGradientGrid or buildBrickGrid themselves.
    VrVolume vol;
    vol.sizeX = size[0];
    vol.sizeY = size[1];
    vol.sizeZ = size[2];
    vol.density.resize(vol.voxelCount());
    for (size_t i = 0; i < vol.density.size(); ++i) vol.density[i] = fill(i);
    return vol;
}

// Maps Hounsfield values from -1000 to 2500 linearly onto 0..255, truncating, and clamps values
// outside that span to 0 or 255. For example, -300 HU gives 700 * 255 / 3500 = 51 exactly, and 976
// HU gives 1976 * 255 / 3500 = 143.97, which truncates to 143.
uint8_t byteOf(double hu) { return uint8_t(std::clamp(hu + 1000.0, 0.0, 3500.0) * 255.0 / 3500.0); }

} // namespace

TEST(VrGridSize, LongestSideAtMost512) {
    struct Case {
        int c, r, s, x, y, z;
    };
    // Every side is scaled by 512 over the longest side and truncated. For 600 x 600 x 200, the
    // 200 becomes 170.7, giving 170. For 1024 x 100 x 3, the 3 becomes 1.5, giving 1. A series
    // whose longest side is already 512 or less keeps its sides.
    for (const Case& c : {Case{512, 512, 300, 512, 512, 300}, Case{600, 600, 200, 512, 512, 170},
                          Case{1024, 100, 3, 512, 50, 1}, Case{20, 30, 2, 20, 30, 2}}) {
        int32_t out[3];
        vrGridSize(c.c, c.r, c.s, out);
        EXPECT_EQ(out[0], c.x);
        EXPECT_EQ(out[1], c.y);
        EXPECT_EQ(out[2], c.z);
    }
}

TEST(VrBuild, RefusesSeriesThatCannotBuild) {
    struct Case {
        const char* name;
        std::function<void(Series&)> spoil;
    };
    // Each case spoils one property of a series that would otherwise build. The build must then
    // fail with the fixed text and leave the density grid empty.
    const Case cases[] = {
        {"one image", [](Series& s) { s.images.resize(1); }},
        {"unequal sizes", [](Series& s) { s.images[1].columns = 3; }},
        {"colour", [](Series& s) { s.images[2].isColor = true; }},
        {"8-bit", [](Series& s) { s.images[0].bitsAllocated = 8; }},
        {"short pixels", [](Series& s) { s.images[3].pixels.resize(5); }},
        {"zero z extent",
         [](Series& s) {
             for (DicomImage& im : s.images) {
                 im.imagePosition[2] = 0;
                 im.sliceThickness = 0;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh series is made for every case, so one case's damage never carries into the next.
        Series series = huSeries(4, 3, 5, voxelId);
        c.spoil(series);
        VrVolume vol;
        std::string message;
        EXPECT_FALSE(buildVrVolume(vol, series, message));
        EXPECT_EQ(message, lookupText(kMsgVrBuildFailed));
        EXPECT_TRUE(vol.density.empty());
    }
}

TEST(VrBuild, AllAtOnePositionUsesTheSliceThickness) {
    Series series = huSeries(4, 3, 5, voxelId);
    // With every image at one position, the positions give no spacing. The z extent then comes
    // from the slice thickness times the slice count: 5 slices of 2 mm give 10.
    for (DicomImage& im : series.images) im.imagePosition[2] = 0;
    VrVolume vol;
    std::string message;
    ASSERT_TRUE(buildVrVolume(vol, series, message));
    EXPECT_FLOAT_EQ(vol.extent[2], 5 * 2.0f);
}

TEST(VrBuild, ExtentHalfSizeAndSliceFrame) {
    // 40 columns x 0.5 mm, 30 rows x 0.75 mm, 10 slices x 2 mm: 20 x 22.5 x 20 mm.
    Series series = huSeries(40, 30, 10, [](int, int, int) { return int16_t(0); });
    // Reversing the image order must not change the result. The spacing still comes out as 2 mm
    // and the first key as 0, as for the series in its stored order.
    std::reverse(series.images.begin(), series.images.end());
    VrVolume vol;
    std::string message;
    ASSERT_TRUE(buildVrVolume(vol, series, message));
    EXPECT_FLOAT_EQ(vol.extent[0], 20.0f);
    EXPECT_FLOAT_EQ(vol.extent[1], 22.5f);
    EXPECT_FLOAT_EQ(vol.extent[2], 20.0f);
    // The longest extent, 22.5 mm along y, maps to a half size of 0.5. The other axes keep their
    // proportion: x gets 0.5 * 20 / 22.5 = 0.444.
    EXPECT_FLOAT_EQ(vol.half[1], 0.5f);
    EXPECT_FLOAT_EQ(vol.half[0], 0.5f * 20.0f / 22.5f);
    EXPECT_DOUBLE_EQ(vol.sliceSpacing, 2.0);
    EXPECT_DOUBLE_EQ(vol.firstKey, 0.0);
    EXPECT_EQ(vol.sliceCount, 10);
}

TEST(VrBuild, DensityBytesFollowTheSpatialOrderAndRescale) {
    // A step along z only (smoothing leaves the first and last voxel of each line and a flat region).
    SeriesShape shape;
    shape.columns = 3;
    shape.rows = 3;
    shape.slices = 3;
    shape.slope = 2;
    shape.intercept = -1024;
    // The stored values are rescaled as slope times value plus intercept. For slice 0 that is 362
    // * 2 - 1024 = -300 HU; for the others it is 1000 * 2 - 1024 = 976 HU.
    Series series = makeSeries(
        shape, [](int, int, int z) { return int16_t(z == 0 ? 362 : 1000); }, true);
    VrVolume vol;
    std::string message;
    ASSERT_TRUE(buildVrVolume(vol, series, message));
    // Slice 0 at -300 HU: exactly density 0.2, byte 51. Slice 2 at 976 HU, last voxel of its z line.
    EXPECT_EQ(vol.density[0], 51);
    // Index 18 is (2 * 3 + 0) * 3 + 0, which is voxel (0, 0, 2). It is the end of its z line and
    // the start of its x and y lines, so no smoothing pass alters it.
    EXPECT_EQ(vol.density[18], byteOf(976));
}

TEST(VrBuild, LargeSeriesAverageTwoByTwoByTwo) {
    // 600 columns: g = 512/600; one output voxel is the mean of 8 stored values (rows that exist).
    const int cols = 600, rows = 4, slices = 3;
    auto value = [](int x, int y, int z) { return int16_t((x * 7 + y * 131 + z * 977) % 2500 - 1000); };
    Series series = huSeries(cols, rows, slices, value);
    VrVolume vol;
    std::string message;
    ASSERT_TRUE(buildVrVolume(vol, series, message));
    // The 600 columns set the scale 512 / 600 for every axis. The 4 rows become 3.41, truncated to
    // 3, and the 3 slices become 2.56, truncated to 2.
    ASSERT_EQ(vol.sizeX, 512);
    ASSERT_EQ(vol.sizeY, 3);
    ASSERT_EQ(vol.sizeZ, 2);
    // Unsmoothed reference, then the same three integer passes.
    std::vector<uint8_t> ref(vol.voxelCount());
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 512; ++i) {
                // The source voxel is found as output index times 600 / 512 on every axis, because
                // one scale serves all three. For example, i = 1 gives fx = 1, so columns 1 and 2
                // are averaged.
                const int fx = i * cols / 512, fy = j * cols / 512, fz = k * cols / 512;
                // The second column and the second slice are clamped to the last one present. This
                // keeps reads at the far edges inside the series.
                const int x1 = std::min(fx + 1, cols - 1), z1 = std::min(fz + 1, slices - 1);
                int sum = 0, count = 0;
                for (int y : {fy, fy + 1}) {
                    // A second row past the last one is skipped instead of clamped, so count drops
                    // below 8 there and the mean covers only the values read.
                    if (y >= rows) continue;
                    for (int z : {fz, z1}) sum += value(fx, y, z) + value(x1, y, z), count += 2;
                }
                ref[size_t((k * 3 + j) * 512 + i)] = byteOf(double(sum) / count);
            }
    // The same smoothing is applied to the reference as the build applies to its own grid, so the
    // two compare byte for byte.
    smoothDensity(ref, 512, 3, 2);
    EXPECT_EQ(vol.density, ref);
}

// Slices under a rescale of their own convert with it, not with the first slice's.
TEST(VrBuild, EachSliceConvertsWithItsOwnRescale) {
    const int cols = 7, rows = 5, slices = 4;
    auto value = [](int x, int y, int z) { return int16_t(x * 40 + y * 90 - z * 300 + 200); };
    Series series = huSeries(cols, rows, slices, value);
    // The slices get different rescales. If the build reused slice 0's rescale for all of them,
    // slices 1 and 3 would convert to different bytes and the grids would differ.
    const double slopes[slices] = {1, 2, 1, 0.5}, intercepts[slices] = {0, -1024, 0, 100};
    for (int k = 0; k < slices; ++k) {
        series.images[size_t(k)].rescaleSlope = slopes[k];
        series.images[size_t(k)].rescaleIntercept = intercepts[k];
    }
    VrVolume vol;
    std::string message;
    ASSERT_TRUE(buildVrVolume(vol, series, message));
    std::vector<uint8_t> ref(vol.voxelCount());
    for (int z = 0; z < slices; ++z)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                ref[size_t((z * rows + y) * cols + x)] = byteOf(value(x, y, z) * slopes[z] + intercepts[z]);
    smoothDensity(ref, cols, rows, slices);
    EXPECT_EQ(vol.density, ref);
}

TEST(VrSmoothing, IntegerKernelKeepsLineEnds) {
    const int sx = 5, sy = 4, sz = 3;
    std::vector<uint8_t> grid(sx * sy * sz);
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = uint8_t((i * 37) % 251);
    std::vector<uint8_t> ref = grid;
    // The reference pass blends each voxel with its neighbours along one axis using weights 1, 2,
    // 1 over 4, with integer truncation. For neighbours 10 and 20 and a centre of 13, that gives
    // 56 / 4 = 14. The first and last voxel of each line keep their values.
    auto pass = [&](int axis) {
        const int n[3] = {sx, sy, sz};
        // Each pass reads a copy of the previous pass's output. That way, voxels already updated
        // in this pass never feed their neighbours.
        std::vector<uint8_t> in = ref;
        for (int z = 0; z < sz; ++z)
            for (int y = 0; y < sy; ++y)
                for (int x = 0; x < sx; ++x) {
                    int c[3] = {x, y, z};
                    if (c[axis] == 0 || c[axis] == n[axis] - 1) continue;
                    auto at = [&](int d) {
                        int q[3] = {x, y, z};
                        q[axis] += d;
                        return int(in[size_t((q[2] * sy + q[1]) * sx + q[0])]);
                    };
                    ref[size_t((z * sy + y) * sx + x)] = uint8_t((at(-1) + at(1) + 2 * at(0)) / 4);
                }
    };
    // The passes run in the order x, y, z, each working on the result of the one before.
    pass(0);
    pass(1);
    pass(2);
    smoothDensity(grid, sx, sy, sz);
    EXPECT_EQ(grid, ref);
}

TEST(VrGradient, NormalsPointTowardsLowerDensity) {
    // Density rises along +x: the outward normal is -x.
    Series series = huSeries(32, 8, 8, [](int x, int, int) { return int16_t(-1000 + x * 100); });
    VrVolume vol;
    std::string message;
    ASSERT_TRUE(buildVrVolume(vol, series, message));
    ASSERT_TRUE(vol.hasGradient());
    EXPECT_EQ(vol.gradX, 32);
    // Each gradient cell holds four signed bytes, laid out as z, then y, then x. The cell at (16,
    // 4, 4) is away from every edge.
    const int8_t* cell = vol.gradient.data() + size_t(((4 * vol.gradY) + 4) * vol.gradX + 16) * 4;
    // The normal points against the rise in density: fully along -x at -127. The fourth byte stays
    // 0.
    EXPECT_EQ(cell[0], -127);
    EXPECT_EQ(cell[1], 0);
    EXPECT_EQ(cell[2], 0);
    EXPECT_EQ(cell[3], 0);
    // Longest side 512 gives cells of 2 voxels: 256 per side.
    VrVolume big;
    big.sizeX = 512;
    big.sizeY = 3;
    big.sizeZ = 2;
    big.density.assign(big.voxelCount(), 7);
    // A longest side of 512 is over 256, so each cell covers two voxels per axis, rounded up: 3
    // gives 2 and 2 gives 1. Constant density has no differences, so every byte is zero.
    ASSERT_TRUE(buildGradientGrid(big));
    EXPECT_EQ(big.gradX, 256);
    EXPECT_EQ(big.gradY, 2);
    EXPECT_EQ(big.gradZ, 1);
    EXPECT_TRUE(std::all_of(big.gradient.begin(), big.gradient.end(), [](int8_t v) { return v == 0; }));
}

// The normal grid read straight from its definition (cell means with clamped indices, three
// float passes along x, y, z with clamped ends, central differences), on grids whose last cells are
// partial and whose lines are one or two long.
TEST(VrGradient, GridMatchesTheCellMeansFilteredAndDifferenced) {
    // With 37 x 20 x 9, each cell is one voxel. With 300 x 7 x 5, cells are two voxels, and the
    // odd 7 and 5 leave half-filled last cells. With 2 x 1 x 261, the lines are one cell long and
    // the odd 261 leaves a partial cell.
    for (const auto& size : std::vector<std::array<int32_t, 3>>{{37, 20, 9}, {300, 7, 5}, {2, 1, 261}}) {
        VrVolume vol = densityGrid(size, [](size_t i) {
            // The values are small pseudo-random ones with a step of 150 where i % 97 < 40. The
            // step makes the differences, and so the normals, vary from cell to cell.
            return uint8_t((uint32_t(i) * 2654435761u >> 24) % 64 + (i % 97 < 40 ? 150 : 0));
        });
        ASSERT_TRUE(buildGradientGrid(vol));
        // Cells are two voxels wide exactly when the longest side exceeds 256, matching the big
        // grid in the test above.
        const int r = std::max({size[0], size[1], size[2]}) > 256 ? 2 : 1;
        const int g[3] = {(size[0] + r - 1) / r, (size[1] + r - 1) / r, (size[2] + r - 1) / r};
        ASSERT_EQ(vol.gradX, g[0]);
        ASSERT_EQ(vol.gradY, g[1]);
        ASSERT_EQ(vol.gradZ, g[2]);
        // Indices are clamped to the cell grid, so a neighbour outside it reads the edge cell.
        // This single clamp gives both the filter and the differences their clamped ends.
        auto index = [&](int x, int y, int z) {
            return (size_t(std::clamp(z, 0, g[2] - 1)) * size_t(g[1]) + size_t(std::clamp(y, 0, g[1] - 1))) *
                       size_t(g[0]) +
                   size_t(std::clamp(x, 0, g[0] - 1));
        };
        std::vector<float> f(size_t(g[0]) * g[1] * g[2]);
        for (int z = 0; z < g[2]; ++z)
            for (int y = 0; y < g[1]; ++y)
                for (int x = 0; x < g[0]; ++x) {
                    uint32_t sum = 0;
                    for (int dz = 0; dz < r; ++dz)
                        for (int dy = 0; dy < r; ++dy)
                            for (int dx = 0; dx < r; ++dx) {
                                // In a partial cell, the voxels beyond the grid reuse the last
                                // voxel. The sum still divides by r cubed. For example, with 7
                                // rows and r = 2, the last cell reads row 6 twice.
                                const int vx = std::min(x * r + dx, size[0] - 1);
                                const int vy = std::min(y * r + dy, size[1] - 1);
                                const int vz = std::min(z * r + dz, size[2] - 1);
                                sum +=
                                    vol.density[(size_t(vz) * size[1] + size_t(vy)) * size[0] + size_t(vx)];
                            }
                    f[index(x, y, z)] = float(sum) / float(r * r * r);
                }
        // Three rounds of x, y, z passes make nine blends in all. They are done in floats without
        // truncation, unlike the integer smoothing of the density.
        for (int pass = 0; pass < 3; ++pass)
            for (int axis = 0; axis < 3; ++axis) {
                const std::vector<float> in = f;
                for (int z = 0; z < g[2]; ++z)
                    for (int y = 0; y < g[1]; ++y)
                        for (int x = 0; x < g[0]; ++x) {
                            int lo[3] = {x, y, z}, hi[3] = {x, y, z};
                            --lo[axis];
                            ++hi[axis];
                            f[index(x, y, z)] = (in[index(lo[0], lo[1], lo[2])] +
                                                 in[index(hi[0], hi[1], hi[2])] + 2 * in[index(x, y, z)]) /
                                                4;
                        }
            }
        std::vector<int8_t> expected(f.size() * 4, 0);
        for (int z = 0; z < g[2]; ++z)
            for (int y = 0; y < g[1]; ++y)
                for (int x = 0; x < g[0]; ++x) {
                    // Each component is a central difference of the neighbouring cells. At an
                    // edge, the clamp makes it one-sided at half weight: at x = 0 it is (f[1] -
                    // f[0]) / 2.
                    const float d[3] = {(f[index(x + 1, y, z)] - f[index(x - 1, y, z)]) / 2,
                                        (f[index(x, y + 1, z)] - f[index(x, y - 1, z)]) / 2,
                                        (f[index(x, y, z + 1)] - f[index(x, y, z - 1)]) / 2};
                    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    // A length that is zero, tiny or NaN leaves the cell at all zeros. The negated
                    // comparison also catches NaN.
                    if (!(len > 0.0001f)) continue;
                    // Each component is negated so the normal points towards lower density. It is
                    // scaled to at most 127 in size and clamped to the signed byte range.
                    for (int a = 0; a < 3; ++a)
                        expected[index(x, y, z) * 4 + size_t(a)] =
                            int8_t(std::clamp(-d[a] / len * 127.0f, -127.0f, 127.0f));
                }
        EXPECT_TRUE(std::equal(vol.gradient.begin(), vol.gradient.end(), expected.begin(), expected.end()))
            << size[0] << " x " << size[1] << " x " << size[2];
    }
}

// Bricks are 16 voxels a side, so 20 x 17 x 3 gives 2 x 2 x 1 bricks. bricks holds a minimum and
// maximum pair per brick: entries 2b and 2b + 1.
TEST(VrBricks, MinimumAndMaximumOfPartialBricks) {
    VrVolume vol;
    vol.sizeX = 20;
    vol.sizeY = 17;
    vol.sizeZ = 3;
    vol.density.assign(vol.voxelCount(), 100);
    // Voxel (19, 16, 2) lies in brick (1, 1, 0), which is brick 3. It therefore shows up as entry
    // 7, the maximum of that brick.
    vol.density[size_t((2 * 17 + 16) * 20 + 19)] = 250; // in the last brick of x and y
    vol.density[0] = 3;
    buildBrickGrid(vol);
    ASSERT_EQ(vol.brickX, 2);
    ASSERT_EQ(vol.brickY, 2);
    ASSERT_EQ(vol.brickZ, 1);
    EXPECT_EQ(vol.bricks[0], 3);
    EXPECT_EQ(vol.bricks[1], 100);
    EXPECT_EQ(vol.bricks[6], 100);
    EXPECT_EQ(vol.bricks[7], 250);
}

// Every voxel a trilinear sample reads lies within the reach of the brick the sample falls in, on
// grids whose sides are and are not multiples of the brick side, at points inside and beyond the box.
TEST(VrBricks, ReachCoversEveryVoxelASampleInTheBrickReads) {
    for (const auto& size : std::vector<std::array<int32_t, 3>>{{32, 32, 16}, {45, 37, 29}, {17, 5, 33}}) {
        VrVolume vol = densityGrid(size, [](size_t i) { return uint8_t(uint32_t(i) * 2654435761u >> 24); });
        buildBrickGrid(vol);
        ASSERT_EQ(vol.brickReach.size(), vol.bricks.size() / 2);
        const int32_t counts[3] = {vol.brickX, vol.brickY, vol.brickZ};
        int misses = 0;
        for (int i = 0; i < 20000; ++i) {
            float p[3];
            int32_t bn[3], v0[3], v1[3];
            for (int a = 0; a < 3; ++a) {
                // The points span -0.1 to 1.1 on each axis of the unit box, so some fall outside
                // it. Their brick index is clamped to the brick grid.
                p[a] = -0.1f + 1.2f * float((uint32_t(i * 3 + a) * 2246822519u) >> 8) / float(1u << 24);
                bn[a] = std::clamp(int32_t(std::floor(p[a] * float(counts[a]))), 0, counts[a] - 1);
                // These are the two voxels a trilinear sample blends on each axis. Voxel centres
                // are taken to sit at (i + 0.5) / size, and both voxels are clamped to the grid.
                const int32_t lo = int32_t(std::floor(p[a] * float(size[size_t(a)]) - 0.5f));
                v0[a] = std::clamp(lo, 0, size[size_t(a)] - 1);
                v1[a] = std::clamp(lo + 1, 0, size[size_t(a)] - 1);
            }
            const uint8_t reach = vol.brickReach[(size_t(bn[2]) * vol.brickY + bn[1]) * vol.brickX + bn[0]];
            const uint8_t floor = vol.brickFloor[(size_t(bn[2]) * vol.brickY + bn[1]) * vol.brickX + bn[0]];
            // All eight corners must lie between the brick's floor and its reach. That includes
            // corners from the neighbouring brick one voxel past its boundary.
            for (int c = 0; c < 8; ++c) {
                const int32_t x = c & 1 ? v1[0] : v0[0], y = c & 2 ? v1[1] : v0[1], z = c & 4 ? v1[2] : v0[2];
                // A comparison that comes out true adds one. Any voxel above the reach or below
                // the floor therefore counts as a miss.
                misses += vol.density[(size_t(z) * vol.sizeY + y) * vol.sizeX + x] > reach;
                misses += vol.density[(size_t(z) * vol.sizeY + y) * vol.sizeX + x] < floor;
            }
        }
        EXPECT_EQ(misses, 0) << size[0] << " x " << size[1] << " x " << size[2];
        // The reach of a brick is its maximum or more, its floor its minimum or less; the minimum and
        // maximum are those of its own voxels.
        for (size_t b = 0; b < vol.brickReach.size(); ++b) {
            // The reach and floor can be wider than the brick's own extremes, but never narrower.
            EXPECT_GE(vol.brickReach[b], vol.bricks[2 * b + 1]);
            EXPECT_LE(vol.brickFloor[b], vol.bricks[2 * b]);
        }
        for (int32_t bz = 0; bz < vol.brickZ; ++bz)
            for (int32_t by = 0; by < vol.brickY; ++by)
                for (int32_t bx = 0; bx < vol.brickX; ++bx) {
                    uint8_t lo = 255, hi = 0;
                    // Each brick's own voxels are clipped at the grid's far sides, so partial
                    // bricks count only voxels that exist.
                    for (int32_t z = bz * 16; z < std::min(bz * 16 + 16, size[2]); ++z)
                        for (int32_t y = by * 16; y < std::min(by * 16 + 16, size[1]); ++y)
                            for (int32_t x = bx * 16; x < std::min(bx * 16 + 16, size[0]); ++x) {
                                lo = std::min(lo, vol.density[(size_t(z) * vol.sizeY + y) * vol.sizeX + x]);
                                hi = std::max(hi, vol.density[(size_t(z) * vol.sizeY + y) * vol.sizeX + x]);
                            }
                    const size_t b = (size_t(bz) * vol.brickY + by) * vol.brickX + bx;
                    EXPECT_EQ(vol.bricks[2 * b], lo);
                    EXPECT_EQ(vol.bricks[2 * b + 1], hi);
                }
    }
}

TEST(VrRegion, FollowsTheMaskGenerationByNearestVoxel) {
    VrVolume vol;
    vol.sizeX = 4;
    vol.sizeY = 2;
    vol.sizeZ = 2;
    vol.density.assign(vol.voxelCount(), 0);
    Mask mask;
    // The mask is twice the VR grid in x and y and equal in z. The VR voxel (x, y, z) therefore
    // reads mask voxel (2x, 2y, z).
    createMask(mask, 8, 4, 2);
    // The first refresh builds the region, and an empty mask leaves no voxel at 255.
    EXPECT_TRUE(refreshRegion(vol, mask));
    EXPECT_EQ(std::count(vol.region.begin(), vol.region.end(), 255), 0);
    EXPECT_FALSE(refreshRegion(vol, mask)); // same generation: nothing to do
    mask.bytes[mask.index(6, 2, 1)] = 1;    // VR voxel (3, 1, 1)
    ++mask.count;                           // as every mask edit keeps them
    ++mask.generation;
    // Once the generation changes, the region is rebuilt. Index (1 * 2 + 1) * 4 + 3 = 15 is the
    // last voxel, the only one painted.
    EXPECT_TRUE(refreshRegion(vol, mask));
    EXPECT_EQ(vol.region[size_t((1 * 2 + 1) * 4 + 3)], 255);
    EXPECT_EQ(std::count(vol.region.begin(), vol.region.end(), 255), 1);
}
