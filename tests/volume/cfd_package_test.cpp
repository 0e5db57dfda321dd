// CFD packages written by cfd_packages.py: the geometry read from a complete package, the manifest's
// forms, ZIP entry methods, and each broken input's error text.

#include "shell_output.h"
#include "temp_dir.h"
#include "test_data.h"

#include "volume/cfd_draw.h"
#include "volume/cfd_package.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Generates every package once per suite by running cfd_packages.py into a temporary directory
// that lives until TearDownTestSuite.
class CfdPackages : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<testing_support::TempDir>("veldor-cfd");
        const fs::path script = testing_support::sourceDir() / "tests" / "volume" / "cfd_packages.py";
        const std::string command =
            "/usr/bin/python3 '" + script.string() + "' '" + dir_->path().string() + "'";
        // std::system returns the raw wait status, which is 0 only when the script exits normally
        // with status 0.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path package(const std::string& name) { return dir_->path() / (name + ".zip"); }

    // Fails the test unless loading succeeds and leaves the error text empty; the package is
    // returned either way.
    static vel::CfdPackage load(const std::string& name) {
        vel::CfdPackage p;
        std::string error;
        EXPECT_TRUE(vel::loadCfdPackage(package(name), p, error)) << name << ": " << error;
        EXPECT_TRUE(error.empty());
        return p;
    }

    static std::unique_ptr<testing_support::TempDir> dir_;
};

// Out-of-class definition of the static fixture member.
std::unique_ptr<testing_support::TempDir> CfdPackages::dir_;

// True when each coordinate lies within ±0.45, half the side of the 0.9 cube; the negated
// comparison also rejects NaN.
bool insideFitCube(const std::vector<vel::CfdVertex>& vs) {
    for (const vel::CfdVertex& v : vs)
        for (float c : v.position)
            if (!(std::fabs(c) <= 0.45f + 1e-5f)) return false;
    return true;
}

TEST(JetColour, RunsFromBlueThroughGreenToRed) {
    struct Case {
        float x, r, g, b;
    };
    // Each case is a jet input and its expected colour: 0 gives dark blue (0,0,0.5), 0.5 gives
    // (0.5,1,0.5), 1 gives dark red; -3 and 7 check clamping to the two ends.
    for (const Case& c : {Case{0, 0, 0, 0.5f}, Case{0.5f, 0.5f, 1, 0.5f}, Case{1, 0.5f, 0, 0},
                          Case{-3, 0, 0, 0.5f}, Case{7, 0.5f, 0, 0}, Case{0.25f, 0, 0.5f, 1}}) {
        SCOPED_TRACE(c.x);
        const vel::Rgb rgb = vel::jetColour(c.x);
        EXPECT_FLOAT_EQ(rgb.r, c.r);
        EXPECT_FLOAT_EQ(rgb.g, c.g);
        EXPECT_FLOAT_EQ(rgb.b, c.b);
    }
}

TEST_F(CfdPackages, CompletePackageStopsAtFirstMissingSlice) {
    const vel::CfdPackage p = load("full");
    ASSERT_TRUE(p.loaded);
    EXPECT_EQ(p.path, package("full"));
    EXPECT_FLOAT_EQ(p.velocityMax, 2.0f);
    EXPECT_EQ(p.sliceYmm, (std::vector<float>{1, 2.5f, 4}));
    // s01-s03 without s04: s05 is not read.
    ASSERT_EQ(p.slices.size(), 3u);
    EXPECT_EQ(p.slices[0].vertices.size(), 5u);
    EXPECT_EQ(p.slices[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4})); // 5-gon as a fan
    EXPECT_EQ(p.slices[1].indices.size(), 3u);
    EXPECT_EQ(p.slices[2].indices.size(), 6u);
    // "k" per slice, the slice without it keeps an empty list.
    ASSERT_EQ(p.sliceTke.size(), 3u);
    EXPECT_EQ(p.sliceTke[0].size(), 5u);
    EXPECT_TRUE(p.sliceTke[1].empty());
    EXPECT_EQ(p.sliceTke[2], (std::vector<float>{0.8f, 0, 0.1f, 0.2f})); // "k" before "U", "p" between
    EXPECT_FLOAT_EQ(p.tkeMax, 0.8f);
    // Speed colours: vertex 4 of s01 has |U| = 2 = velocityMax (red end), vertex 0 speed 0 (blue end).
    EXPECT_FLOAT_EQ(p.slices[0].vertices[4].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(p.slices[0].vertices[0].colour[2], 0.5f);
    // The fourth colour component is 0.55 on slice vertices.
    EXPECT_FLOAT_EQ(p.slices[0].vertices[0].colour[3], 0.55f);
    // Streams: two polylines on the left, one on the right without "U" (all lowest colour).
    EXPECT_EQ(p.streamsLeft.polylines, (std::vector<int32_t>{-1, 0, 1, 2, -1, 3, 4}));
    EXPECT_EQ(p.streamsRight.polylines, (std::vector<int32_t>{-1, 0, 1, 2}));
    for (const vel::CfdVertex& v : p.streamsRight.vertices) {
        EXPECT_FLOAT_EQ(v.colour[2], 0.5f);
        EXPECT_FLOAT_EQ(v.colour[3], 0.9f);
    }
    // Caps: a square's outline (4 edges), the broken STL skipped, a triangle's outline (3 edges).
    EXPECT_EQ(p.caps[0].size(), 8u);
    EXPECT_TRUE(p.caps[1].empty());
    EXPECT_EQ(p.caps[2].size(), 6u);
    EXPECT_FLOAT_EQ(p.caps[0][0].colour[1], 0.85f);
    // Slices and caps span z -5 .. 20 (the largest extent, 25): fitted into the cube of side 0.9.
    for (const auto& s : p.slices) EXPECT_TRUE(insideFitCube(s.vertices));
    for (const auto& c : p.caps) EXPECT_TRUE(insideFitCube(c));
    // z spans -5..20, so its centre is 7.5 and its extent 25; scaled to 0.9, z = -5 maps to (-5 -
    // 7.5) / 25 × 0.9 = -0.45 and z = 20 maps to +0.45.
    EXPECT_NEAR(p.caps[0][0].position[2], -0.45f, 1e-6f);
    EXPECT_NEAR(p.caps[2][0].position[2], 0.45f, 1e-6f);
}

TEST_F(CfdPackages, TurbulenceColoursGiveSlicesWithoutKTheLowestColour) {
    const vel::CfdDrawData d = vel::buildCfdDrawData(load("full"));
    // Vertices of the three slices laid end to end: 5 + 3 + 4 = 12; their indices 9 + 3 + 6 = 18.
    ASSERT_EQ(d.speed.size(), 12u);
    ASSERT_EQ(d.turbulence.size(), 12u);
    EXPECT_EQ(d.indices.size(), 18u);
    // s01's nine indices come first, so index 9 is s02's first, with s02's vertex 0 shifted past
    // s01's five vertices.
    EXPECT_EQ(d.indices[9], 5u); // s02's first triangle, offset past s01's five vertices
    for (size_t j = 5; j < 8; ++j) {
        EXPECT_FLOAT_EQ(d.turbulence[j].colour[0], 0);
        EXPECT_FLOAT_EQ(d.turbulence[j].colour[2], 0.5f);
        EXPECT_FLOAT_EQ(d.turbulence[j].colour[3], 0.55f);
    }
    EXPECT_FLOAT_EQ(d.turbulence[8].colour[0], 0.5f); // k = tkeMax
    // Segments: 2 + 1 on the left, 2 on the right, 4 + 3 cap edges.
    EXPECT_EQ(d.lines.size(), 2u * (3 + 2 + 7));
}

TEST_F(CfdPackages, ManifestForms) {
    // A manifest range of zero makes velocityMax 1.
    EXPECT_FLOAT_EQ(load("range_zero").velocityMax, 1.0f);
    EXPECT_TRUE(load("ymm_plain").sliceYmm.empty());
    EXPECT_FLOAT_EQ(load("ymm_plain").velocityMax, 3.0f);
    EXPECT_EQ(load("ymm_spaced").sliceYmm, (std::vector<float>{-2, 7, 9.5f}));
}

// A slice stored with bzip2 is treated as absent, so loading ends after s01.
TEST_F(CfdPackages, EntryOfAnotherMethodCountsAsMissing) { EXPECT_EQ(load("bzip2_slice").slices.size(), 1u); }

TEST_F(CfdPackages, BrokenPackagesSayWhy) {
    struct Case {
        const char* name;
        const char* error;
    };
    // Each package's expected error text, compared verbatim with what the loader returns.
    const Case cases[] = {
        {"missing-file", "файл не читается"},
        {"empty", "файл не читается"},
        {"not_zip", "нет в пакете: manifest.json"},
        {"no_manifest", "нет в пакете: manifest.json"},
        {"bzip2_manifest", "нет в пакете: manifest.json"},
        {"no_range", "manifest: нет range"},
        {"broken_range", "manifest: битый range"},
        {"no_first_slice", "пакет без срезов"},
        {"two_gon", "slices: POLYGONS"},
        {"slice_no_points", "slices: POINTS"},
        {"slice_nan", "slices: POINTS"},
        {"slice_absurd_points", "slices: POINTS"},
        {"slice_absurd_polygons", "slices: POLYGONS"},
        {"slice_bad_index", "slices: POLYGONS"},
        {"slice_no_u", "slices: U"},
        {"slice_short_u", "slices: U"},
        {"no_right_streams", "нет: streams/vR.vtk"},
        {"streams_no_points", "streams: POINTS"},
        {"streams_no_lines", "streams: LINES"},
        {"streams_bad_size", "streams: LINES данные"},
        {"streams_bad_index", "streams: индексы"},
        {"streams_absurd_lines", "streams: LINES данные"},
        {"damaged", "запись повреждена: slices/s02.vtk"},
        {"bomb", "запись слишком велика: slices/s01.vtk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed load leaves nothing of the previous package.
        vel::CfdPackage p = load("full");
        std::string error;
        EXPECT_FALSE(vel::loadCfdPackage(package(c.name), p, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(p.loaded);
        EXPECT_TRUE(p.slices.empty());
        EXPECT_TRUE(p.streamsLeft.vertices.empty());
        EXPECT_TRUE(p.path.empty());
    }
}

} // namespace

namespace {

// Runs veldor-cli cfd-info with stderr merged into stdout, and returns that output and the exit
// status.
std::string runCli(const std::string& args, int& status) {
    fs::path bin = testing_support::binDir();
    const testing_support::ShellRun r =
        testing_support::runShell("'" + (bin / "veldor-cli").string() + "' cfd-info " + args + " 2>&1");
    status = r.status;
    return r.out;
}

TEST_F(CfdPackages, CliSummarisesOrGivesTheLoadersText) {
    int status = -1;
    const std::string json = runCli("'" + package("full").string() + "'", status);
    EXPECT_EQ(status, 0);
    for (const char* part :
         {R"("slices":[{"vertices":5,"triangles":3,"tke":true},{"vertices":3,"triangles":1,"tke":false},)",
          R"("streams":{"left":{"polylines":2,"vertices":5},"right":{"polylines":1,"vertices":3}})",
          R"("capSegments":[4,0,3],"velocityMax":2,"tkeMax":0.8,"y_mm":[1,2.5,4]})"})
        EXPECT_NE(json.find(part), std::string::npos) << json;
    // On a broken package the tool prints only the loader's error text and a newline, and exits
    // with status 1.
    EXPECT_EQ(runCli("'" + package("two_gon").string() + "'", status), "slices: POLYGONS\n");
    EXPECT_EQ(status, 1);
}

} // namespace
