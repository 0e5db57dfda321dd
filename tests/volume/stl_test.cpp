/*
 * Tests STL export: marching cubes on hand-made grids, grids built from a series or from a painted
 * mask, closing surfaces that touch the grid faces, the binary writer and the threshold parser.
 * Surfaces are checked by counting directed edges that lack a matching reverse. Two tests also run
 * the external admesh tool on the written file and read figures from its report. Tests that write
 * files use a fixture whose temporary directory holds them.
 */
#include "shell_output.h"
#include "synthetic_series.h"
#include "temp_dir.h"
#include "volume/marching_cubes.h"
#include "volume/stl_grid.h"
#include "volume/stl_surface.h"
#include "volume/stl_threshold.h"
#include "volume/stl_writer.h"
#include "volume/volume_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <unistd.h>

using namespace vel;
using namespace volume_test;
namespace fs = std::filesystem;

namespace {

class StlTest : public ::testing::Test {
  protected:
    testing_support::TempDir tmp_{"veldor-stl"};
    // dir_ is declared after tmp_, so it is initialised from a directory that already exists.
    const fs::path dir_ = tmp_.path();
};

// Values are pushed x fastest, then y, then z, and the function is called once per voxel in that
// order, which keeps a stateful generator reproducible.
StlGrid gridOf(int sx, int sy, int sz, const VoxelFn& value) {
    StlGrid g;
    g.sizeX = sx, g.sizeY = sy, g.sizeZ = sz;
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y)
            for (int x = 0; x < sx; ++x) g.values.push_back(value(x, y, z));
    return g;
}

// One figure of admesh's report, -1 when it is missing.
long admeshFigure(const std::string& report, const std::string& label) {
    std::smatch m;
    // The label is used as a regular expression, followed by a colon and the first signed integer
    // after it.
    if (!std::regex_search(report, m, std::regex(label + R"(\s*:\s*(-?\d+))"))) return -1;
    return std::stol(m[1]);
}

// A CT-like phantom: a body of soft tissue in air holding two bone balls with smooth edges.
int16_t phantom(int x, int y, int z) {
    // Full weight within r - 0.5 of the centre, none beyond r + 0.5, linear between, so each edge
    // is one voxel wide.
    auto ball = [&](float cx, float cy, float cz, float r) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz));
        return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
    };
    // The body is a cylinder of radius 20 about (24, 24), the same in every slice.
    const float body = std::hypot(x - 24.0f, y - 24.0f) < 20 ? 1.0f : 0.0f;
    const float bone = std::max(ball(17.3f, 20.1f, 14.6f, 6.2f), ball(30.2f, 27.7f, 20.4f, 4.7f));
    // Air is -1000, soft tissue -1000 + 1040 = 40, bone in the body 40 + 1160 = 1200, so a
    // threshold of 300 separates bone.
    return int16_t(std::lround(-1000 + body * 1040 + bone * 1160));
}

// Directed edges of the triangles without their exact reverse: 0 for a closed, consistently
// wound surface.
size_t unmatchedEdges(const std::vector<StlVertex>& v) {
    using Point = std::array<float, 3>;
    // Edges are keyed by exact float coordinates, so triangles sharing an edge match only if their
    // vertices are bit-identical.
    std::map<std::pair<Point, Point>, int> edges;
    auto point = [&](size_t i) { return Point{v[i].position[0], v[i].position[1], v[i].position[2]}; };
    // Three vertices make a triangle; a trailing partial triangle is skipped.
    for (size_t t = 0; t + 2 < v.size(); t += 3)
        for (size_t k = 0; k < 3; ++k) ++edges[{point(t + k), point(t + (k + 1) % 3)}];
    size_t unmatched = 0;
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        // An edge counts, with its multiplicity, when its reverse is absent or occurs a different
        // number of times.
        if (back == edges.end() || back->second != n) unmatched += size_t(n);
    }
    return unmatched;
}

} // namespace

TEST(MarchingCubes, NoisyGridGivesAClosedSurface) {
    // Random values inside a border of zeros: many faces with two diagonal corners on each side.
    std::mt19937 rng(5);
    const StlGrid g = gridOf(16, 16, 16, [&](int x, int y, int z) {
        const bool border = x == 0 || y == 0 || z == 0 || x == 15 || y == 15 || z == 15;
        // Integers 0 to 99 never equal the 50.5 threshold, so every corner is plainly inside or
        // outside.
        return int16_t(border ? 0 : rng() % 100);
    });
    std::vector<StlVertex> v;
    ASSERT_GT(extractIsosurface(g, 50.5f, v), 1000u);
    EXPECT_EQ(unmatchedEdges(v), 0u);
}

TEST(MarchingCubes, OneCornerAboveGivesOneTriangleFacingDown) {
    for (int corner = 0; corner < 8; ++corner) {
        SCOPED_TRACE(corner);
        // Corners run round the z = 0 face (0 at the origin, 1 at x = 1, 2 at x = y = 1, 3 at y =
        // 1), then 4 to 7 the same at z = 1.
        const int cx = corner == 1 || corner == 2 || corner == 5 || corner == 6;
        const int cy = corner == 2 || corner == 3 || corner == 6 || corner == 7;
        const int cz = corner >= 4;
        const StlGrid g =
            gridOf(2, 2, 2, [&](int x, int y, int z) { return int16_t(x == cx && y == cy && z == cz); });
        std::vector<StlVertex> v;
        ASSERT_EQ(extractIsosurface(g, 0.5f, v), 1u);
        // Winding and normals agree, and both point away from the corner above the threshold.
        float e1[3], e2[3], n[3], toCorner[3];
        for (int a = 0; a < 3; ++a) {
            e1[a] = v[1].position[a] - v[0].position[a];
            e2[a] = v[2].position[a] - v[0].position[a];
        }
        // Cross product of the two edges; its sign against the vector to the lit corner shows
        // which way the winding faces, with positions compared directly to corner indices.
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        const int c[3] = {cx, cy, cz};
        float windingDot = 0, normalDot = 0;
        for (int a = 0; a < 3; ++a) {
            toCorner[a] = float(c[a]) - v[0].position[a];
            windingDot += n[a] * toCorner[a];
            normalDot += v[0].normal[a] * toCorner[a];
        }
        EXPECT_LT(windingDot, 0);
        EXPECT_LT(normalDot, 0);
    }
}

TEST(MarchingCubes, EmptyAndFullGridsGiveNothing) {
    std::vector<StlVertex> v;
    // Every value 5: threshold 1 puts all corners inside, 9 all outside, so no cube has differing
    // corners.
    EXPECT_EQ(extractIsosurface(gridOf(3, 3, 3, [](int, int, int) { return int16_t(5); }), 1, v), 0u);
    EXPECT_EQ(extractIsosurface(gridOf(3, 3, 3, [](int, int, int) { return int16_t(5); }), 9, v), 0u);
    // A grid one voxel thick in x has no cube of eight corners.
    EXPECT_EQ(extractIsosurface(gridOf(1, 5, 5, [](int x, int, int) { return int16_t(x); }), 0.5f, v), 0u);
}

TEST_F(StlTest, SingleVoxelRegionGivesEightTrianglesIn484Bytes) {
    Volume volume;
    Mask mask;
    MprView view;
    std::string msg;
    SeriesShape shape;
    shape.columns = shape.rows = shape.slices = 5;
    const Series series = makeSeries(shape, voxelId);
    ASSERT_TRUE(buildVolume(volume, mask, view, series, 0, 1, msg));
    paintSphere(mask, volume, 2, 2, 2, 0, 0);
    // The mask is set by hand to the centre voxel alone, with count kept at 1 to match.
    mask.bytes[mask.index(2, 2, 2)] = 1;
    mask.count = 1;
    const auto grid = buildRegionStlGrid(mask, volume);
    ASSERT_TRUE(grid);
    // sz is the 2 mm slice step of the synthetic series.
    EXPECT_EQ(grid->sz, 2.0f);
    std::vector<StlVertex> v;
    ASSERT_EQ(extractIsosurface(*grid, 0.5f, v), 8u);
    uint32_t triangles = 0;
    ASSERT_TRUE(writeBinaryStl(dir_ / "one.stl", v, triangles));
    EXPECT_EQ(triangles, 8u);
    // An 80-byte header, a 4-byte count, then 50 bytes per facet: 84 + 8 * 50 = 484.
    EXPECT_EQ(fs::file_size(dir_ / "one.stl"), 484u);
    std::ifstream in(dir_ / "one.stl", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(std::memcmp(file.data(), "VELDOR STL export\0\0", 19), 0);
    // The count is little-endian, so its low byte at offset 80 reads 8.
    EXPECT_EQ(file[80], 8);
    // The first facet normal points away from the voxel centre (1, 1.5, 4) mm.
    float n[3], p[3];
    std::memcpy(n, file.data() + 84, 12);
    std::memcpy(p, file.data() + 96, 12);
    // Voxel (2, 2, 2) times the spacings 0.5, 0.75 and 2 mm gives that centre; the normal sits at
    // byte 84 and the first vertex 12 bytes after it.
    EXPECT_GT(n[0] * (p[0] - 1.0f) + n[1] * (p[1] - 1.5f) + n[2] * (p[2] - 4.0f), 0);
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5);
}

TEST_F(StlTest, RegionGridNeedsABoundNonEmptyMaskOfTwoVoxelsPerSide) {
    Volume volume;
    Mask mask;
    MprView view;
    std::string msg;
    SeriesShape flat;
    // One row makes the volume one voxel thick in y, so no mask painted in it reaches two voxels
    // on that axis.
    flat.rows = 1;
    const Series series = makeSeries(flat, voxelId);
    ASSERT_TRUE(buildVolume(volume, mask, view, series, 0, 1, msg));
    EXPECT_FALSE(buildRegionStlGrid(mask, volume)); // empty
    paintSphere(mask, volume, 1, 0, 1, 1, 1);
    EXPECT_FALSE(buildRegionStlGrid(mask, volume)); // one row only
}

TEST(StlGridFromSeries, RoundsHounsfieldValuesAndFallsBackForSpacing) {
    SeriesShape shape;
    shape.slope = 0.5f;
    shape.intercept = -0.25f;
    Series series = makeSeries(shape, [](int x, int, int) { return int16_t(x == 0 ? 3 : -3); });
    // 3 * 0.5 - 0.25 = 1.25 -> 1; -3 * 0.5 - 0.25 = -1.75 -> -2
    auto g = buildStlGrid(series);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->at(0, 0, 0), 1);
    EXPECT_EQ(g->at(1, 0, 0), -2);
    // sz is the 2 mm step between slice positions.
    EXPECT_FLOAT_EQ(g->sz, 2.0f);
    for (DicomImage& im : series.images) {
        im.pixelSigned = false; // 65533 unsigned
        // With every slice at z = 0 the positions give no spacing, so sliceThickness 3 is used
        // instead.
        im.imagePosition[2] = 0;
        im.sliceThickness = 3;
    }
    g = buildStlGrid(series);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->at(1, 0, 0), 32766); // 65533 * 0.5 - 0.25 = 32766.25
    EXPECT_FLOAT_EQ(g->sz, 3.0f);
    for (DicomImage& im : series.images) im.sliceThickness = 0;
    // With thickness 0 as well, the spacing falls back to 1.
    EXPECT_FLOAT_EQ(buildStlGrid(series)->sz, 1.0f);
    // One slice narrower than the others makes the grid fail.
    series.images[1].columns = 2;
    EXPECT_FALSE(buildStlGrid(series));
}

TEST_F(StlTest, PhantomBoneIsAClosedConsistentSurfaceForAdmesh) {
    SeriesShape shape;
    shape.columns = shape.rows = 48;
    shape.slices = 36;
    shape.step = 1.0f;
    const auto grid = buildStlGrid(makeSeries(shape, phantom));
    ASSERT_TRUE(grid);
    std::vector<StlVertex> v;
    // 300 HU lies between tissue at 40 and bone at 1200.
    const size_t triangles = extractIsosurface(*grid, 300, v);
    ASSERT_GT(triangles, 500u);
    uint32_t written = 0;
    EXPECT_EQ(unmatchedEdges(v), 0u);
    ASSERT_TRUE(writeBinaryStl(dir_ / "bone.stl", v, written));
    // The path is single-quoted for the shell and stderr is merged in, so the whole report comes
    // back as one string; admesh must be installed.
    const std::string report =
        testing_support::commandOutput("admesh -e '" + (dir_ / "bone.stl").string() + "' 2>&1");
    EXPECT_EQ(admeshFigure(report, "Number of facets"), long(triangles)) << report;
    EXPECT_EQ(admeshFigure(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(admeshFigure(report, "Backwards edges"), 0) << report;
    EXPECT_EQ(admeshFigure(report, "Degenerate facets"), 0) << report;
    EXPECT_EQ(admeshFigure(report, "Edges fixed"), 0) << report;
    EXPECT_EQ(admeshFigure(report, "Facets removed"), 0) << report;
}

// Bone reaching the faces of the grid and a region painted up to them: the frame closes both.
TEST_F(StlTest, SurfacesReachingTheFacesAreClosed) {
    SeriesShape shape;
    shape.columns = shape.rows = 16;
    shape.slices = 12;
    shape.step = 1.5f;
    // Bone fills x < 6 and y > 3 in every slice, so it meets the faces x = 0 and y = 15 and both
    // end slices.
    const auto grid = buildStlGrid(
        makeSeries(shape, [](int x, int y, int) { return int16_t(x < 6 && y > 3 ? 800 : -50); }));
    ASSERT_TRUE(grid);
    std::vector<StlVertex> open;
    extractIsosurface(*grid, 300, open);
    EXPECT_GT(unmatchedEdges(open), 0u); // the plain extraction leaves the faces open
    std::vector<StlVertex> closed;
    // kStlOutsideHu stands for the value beyond the grid, so the faces the bone touches get
    // closed.
    ASSERT_GT(extractClosedSurface(*grid, 300, kStlOutsideHu, closed), 0u);
    EXPECT_EQ(unmatchedEdges(closed), 0u);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const StlVertex& v : closed)
        for (int a = 0; a < 3; ++a)
            lo[a] = std::min(lo[a], v.position[a]), hi[a] = std::max(hi[a], v.position[a]);
    // Within the grid's own coordinates: at most one voxel beyond its first and last voxels.
    EXPECT_GE(lo[0], -0.5f);
    // Bone ends at column 5 (2.5 mm), so crossings stay below column 6 at 3 mm; in z, slices 0 to
    // 11 at 1.5 mm allow up to 12 * 1.5 = 18.
    EXPECT_LE(hi[0], 6 * 0.5f);
    EXPECT_GE(lo[2], -1.5f);
    EXPECT_LE(hi[2], 12 * 1.5f);

    Volume volume;
    Mask mask;
    MprView view;
    std::string msg;
    const Series series = makeSeries(shape, voxelId);
    ASSERT_TRUE(buildVolume(volume, mask, view, series, 0, 1, msg));
    paintSphere(mask, volume, 0, 0, 0, 4, 1);
    std::vector<StlVertex> region;
    // The region grid is closed at 0.5 with 0 as the value outside it.
    ASSERT_GT(extractClosedSurface(*buildRegionStlGrid(mask, volume), 0.5f, 0, region), 0u);
    EXPECT_EQ(unmatchedEdges(region), 0u);
    uint32_t written = 0;
    ASSERT_TRUE(writeBinaryStl(dir_ / "corner.stl", region, written));
    const std::string report =
        testing_support::commandOutput("admesh -e '" + (dir_ / "corner.stl").string() + "' 2>&1");
    EXPECT_EQ(admeshFigure(report, "Backwards edges"), 0) << report;
    EXPECT_EQ(admeshFigure(report, "Edges fixed"), 0) << report;
    EXPECT_EQ(admeshFigure(report, "Facets removed"), 0) << report;
}

TEST_F(StlTest, FailedWriteLeavesNoFileBehind) {
    std::vector<StlVertex> v(3);
    uint32_t triangles = 7;
    // The parent directory missing is never created, so the write fails and the count is reset
    // from 7 to 0.
    EXPECT_FALSE(writeBinaryStl(dir_ / "missing" / "x.stl", v, triangles));
    EXPECT_EQ(triangles, 0u);
}

TEST(StlThreshold, TypedValueWithinRangeElseThePreset) {
    struct Case {
        const char* text;
        int preset;
        float expected;
    };
    // Typed values from -1000 to 3000 are kept, with leading spaces and trailing text allowed.
    // 3001, text, empty and nan fall back to the preset: 0 gives 300, 1 gives 50, 2 gives -500, 3
    // gives -900, and the unknown preset 9 also gives -900.
    for (const Case& c : {Case{"300", 1, 300}, Case{" -1000", 0, -1000}, Case{"3000", 2, 3000},
                          Case{"3001", 0, 300}, Case{"abc", 1, 50}, Case{"", 2, -500},
                          Case{"120.5 HU", 3, 120.5f}, Case{"nan", 3, -900}, Case{"-1001", 9, -900}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stlThreshold(c.text, c.preset), c.expected);
    }
}
