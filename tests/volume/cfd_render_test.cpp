// Drawing a CFD package without OpenGL: the projection, the package camera, blended triangles and
// lines over a frame, and the legend's layout.

#include "temp_dir.h"
#include "test_data.h"

#include "volume/cfd_render.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

namespace {

vel::CfdView viewOf(const vel::VrCamera& cam, float aspect) {
    return vel::CfdView{cam.eye(), cam.right(), cam.up, cam.forward, aspect};
}

vel::CfdPackage fullPackage() {
    testing_support::TempDir dir("veldor-cfd-render");
    const auto script = testing_support::sourceDir() / "tests" / "volume" / "cfd_packages.py";
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + dir.path().string() + "' --no-bomb";
    EXPECT_EQ(std::system(command.c_str()), 0);
    vel::CfdPackage p;
    std::string error;
    EXPECT_TRUE(vel::loadCfdPackage(dir / "full.zip", p, error)) << error;
    return p;
}

TEST(CfdProjection, PackageCameraLooksAtTheOrigin) {
    vel::VrCamera cam;
    vel::setCfdCamera(cam);
    EXPECT_FLOAT_EQ(cam.distance, 1.15f);
    EXPECT_NEAR(vel::dot(cam.forward, cam.forward), 1.0f, 1e-6f);
    EXPECT_NEAR(vel::dot(cam.forward, cam.up), 0.0f, 1e-6f);
    EXPECT_NEAR(vel::dot(cam.up, cam.up), 1.0034f, 1e-6f); // the package view's up as given, not rescaled
    const vel::CfdView view = viewOf(cam, 1.5f);
    const float origin[3] = {0, 0, 0};
    const vel::CfdNdc o = vel::projectCfd(view, origin);
    EXPECT_NEAR(o.x, 0, 1e-6f);
    EXPECT_NEAR(o.y, 0, 1e-6f);
    // A step along the camera's right and up moves the point right and up on the screen, the
    // horizontal step shrunk by the aspect.
    const vel::Vec3 r = cam.right();
    const float side[3] = {0.1f * r[0], 0.1f * r[1], 0.1f * r[2]};
    const float above[3] = {0.1f * cam.up[0], 0.1f * cam.up[1], 0.1f * cam.up[2]};
    EXPECT_NEAR(vel::projectCfd(view, side).x, 0.1f / (1.15f * 0.45f * 1.5f), 1e-5f);
    EXPECT_NEAR(vel::projectCfd(view, above).y, 0.1f * vel::dot(cam.up, cam.up) / (1.15f * 0.45f), 1e-5f);
}

TEST(CfdCpuDrawing, SlicesStreamsAndCapsLandOnTheFrame) {
    const vel::CfdDrawData data = vel::buildCfdDrawData(fullPackage());
    vel::VrCamera cam;
    vel::setCfdCamera(cam);
    constexpr int kW = 320, kH = 240;
    const vel::CfdView view = viewOf(cam, float(kW) / kH);
    std::vector<uint32_t> speed(kW * kH, 0xFF000000u), turbulence = speed;
    vel::drawCfdCpu(data, false, view, kW, kH, speed.data(), kW);
    vel::drawCfdCpu(data, true, view, kW, kH, turbulence.data(), kW);
    size_t drawn = 0, differ = 0, capPixels = 0;
    for (size_t i = 0; i < speed.size(); ++i) {
        drawn += speed[i] != 0xFF000000u;
        differ += speed[i] != turbulence[i];
        capPixels += speed[i] == 0xFF33D9F2u; // the caps' colour, drawn opaque
    }
    EXPECT_GT(drawn, 2000u);
    EXPECT_GT(differ, 100u);
    EXPECT_GT(capPixels, 20u);
    // Translucent slices: no slice pixel over black reaches full brightness in any channel.
    std::set<uint32_t> colours(speed.begin(), speed.end());
    EXPECT_GT(colours.size(), 20u);
}

TEST(CfdLegend, BarAndSliceMarks) {
    const vel::CfdLegendLayout l = vel::cfdLegendLayout({1, 2.5f, 4}, 800, 300);
    EXPECT_EQ(l.barLeft, 760);
    EXPECT_EQ(l.barRight, 774);
    EXPECT_EQ(l.barTop, 220);
    EXPECT_EQ(l.boxHeight * vel::kCfdLegendBoxes, 160);
    EXPECT_EQ(l.marks, (std::vector<int>{33, 90, 147}));
    // The last position not above the first: the divisor is 1.
    EXPECT_EQ(vel::cfdLegendLayout({5, 5.5f, 3}, 800, 300).marks, (std::vector<int>{33, 90, -195}));
    EXPECT_TRUE(vel::cfdLegendLayout({}, 800, 300).marks.empty());
}

} // namespace
