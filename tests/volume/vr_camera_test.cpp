// The 3D camera's moves: drags, wheel, standard views, fit distance, auto-rotation and the light.

#include "volume/vr_camera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vel;

namespace {

// The dot product is clamped into [-1, 1] so that rounding just past 1 on unit vectors cannot make
// acos return NaN.
float angleBetween(const Vec3& a, const Vec3& b) { return std::acos(std::clamp(dot(a, b), -1.0f, 1.0f)); }

} // namespace

// 100 pixels giving 0.8 rad means 0.008 rad per pixel; forward and up must stay orthogonal and up
// of unit length.
TEST(VrCamera, DragOfHundredPixelsTurnsByPointEightRadians) {
    VrCamera cam;
    const Vec3 before = cam.forward;
    rotateByDrag(cam, 100, 0);
    EXPECT_NEAR(angleBetween(before, cam.forward), 0.8f, 1e-5f);
    EXPECT_NEAR(dot(cam.forward, cam.up), 0.0f, 1e-6f);
    EXPECT_NEAR(dot(cam.up, cam.up), 1.0f, 1e-6f);
    // After a drag the view index is -1, meaning no standard view.
    EXPECT_EQ(cam.view, -1);
    VrCamera still;
    rotateByDrag(still, 0, 0);
    EXPECT_EQ(still.view, 0); // no movement, no change
}

// Wheel zoom is limited to 0.8..6: 0.85 zoomed in stops at 0.8 and 5.8 zoomed out stops at 6; a
// 20-pixel drag takes 2 to 2.2.
TEST(VrCamera, ZoomClampsToItsRange) {
    VrCamera cam;
    cam.distance = 0.85f;
    zoomByWheel(cam, true);
    EXPECT_FLOAT_EQ(cam.distance, 0.8f);
    cam.distance = 5.8f;
    zoomByWheel(cam, false);
    EXPECT_FLOAT_EQ(cam.distance, 6.0f);
    cam.distance = 2;
    zoomByDrag(cam, 20);
    EXPECT_FLOAT_EQ(cam.distance, 2.2f);
}

TEST(VrCamera, StandardViewsKeepDistanceAndPan) {
    const Vec3 forwards[6] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int v = 0; v < 6; ++v) {
        VrCamera cam;
        cam.distance = 3;
        cam.pan = {0.1f, 0.2f, 0.3f};
        rotateByDrag(cam, 13, 7);
        // A standard view sets forward exactly, whatever drag came before, and leaves distance and
        // pan as they were.
        selectStandardView(cam, v);
        EXPECT_EQ(cam.forward, forwards[v]);
        EXPECT_EQ(cam.view, v);
        EXPECT_FLOAT_EQ(cam.distance, 3);
        EXPECT_FLOAT_EQ(cam.pan[2], 0.3f);
    }
}

TEST(VrCamera, FitDistanceAndReset) {
    const float half[3] = {0.5f, 0.25f, 0.4f};
    VrCamera cam;
    cam.pan = {1, 1, 1};
    resetCamera(cam, half, 2.0f);
    // Anterior: right (1, 0, 0) sees x, up sees z, forward y.
    EXPECT_FLOAT_EQ(cam.distance, std::max(0.5f / (2.0f * 0.45f), 0.4f / 0.45f) + 0.25f);
    EXPECT_EQ(cam.pan, (Vec3{0, 0, 0}));
    EXPECT_EQ(cam.view, 0);
    const float tiny[3] = {0.01f, 0.01f, 0.01f};
    // A tiny volume stops at the floor of 1.0.
    EXPECT_FLOAT_EQ(fitDistance(cam, tiny, 2.0f), 1.0f);
    // Without a size yet the aspect 1100/600 stands in.
    EXPECT_FLOAT_EQ(fitDistance(cam, half, 0), fitDistance(cam, half, 1100.0f / 600.0f));
}

TEST(VrCamera, AutoRotationTurnsAboutTheVolumeAxis) {
    VrCamera cam;
    for (int i = 0; i < 100; ++i) autoRotateStep(cam);
    // 100 steps turn the view 0.8 rad about z, and forward keeps no z part.
    EXPECT_NEAR(std::atan2(-cam.forward[0], cam.forward[1]), 0.8f, 1e-4f);
    EXPECT_NEAR(cam.forward[2], 0, 1e-6f);
}

TEST(VrCamera, PanAndLight) {
    VrCamera cam;
    cam.distance = 2;
    panByDrag(cam, 10, 20); // right is (1, 0, 0), up (0, 0, 1)
    // At distance 2, each pixel pans 0.002: x moves against the drag along right and y moves with
    // it along up.
    EXPECT_NEAR(cam.pan[0], -0.02f, 1e-6f);
    EXPECT_NEAR(cam.pan[2], 0.04f, 1e-6f);
    VrLight light;
    // Dragging the light turns it on; 50 pixels set the azimuth to 0.5, while 500 pixels leave the
    // elevation at -1.4.
    lightByDrag(light, 50, 500);
    EXPECT_TRUE(light.on);
    EXPECT_FLOAT_EQ(light.azimuth, 0.5f);
    EXPECT_FLOAT_EQ(light.elevation, -1.4f);
    const Vec3 d = lightDirection(VrLight{true, 0, 0});
    // At azimuth 0 and elevation 0 the light points along -y.
    EXPECT_NEAR(d[1], -1, 1e-6f);
}
