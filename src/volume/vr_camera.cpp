/*
 * Keeps an orbit camera as a unit forward and up direction, a distance and a pan point, with the
 * eye at pan minus forward times distance. Drags and auto-rotation turn forward and up together
 * about one axis, then make up perpendicular again. A free drag clears the standard-view index,
 * while auto-rotation keeps it. Zoom clamps the distance to kMinDistance...kMaxDistance, pan
 * scales with the distance, and pixelRay uses the same field of view as fitDistance.
 */
#include "volume/vr_camera.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr float kRotatePerPixel = 0.008f;
constexpr float kAutoRotateStep = 0.008f;
constexpr float kPanPerPixel = 0.001f;
constexpr float kZoomPerPixel = 0.005f;
constexpr float kLightPerPixel = 0.01f;
constexpr float kMaxElevation = 1.4f;
// Used when the aspect passed to fitDistance is zero, negative or NaN.
constexpr float kFallbackAspect = 1100.0f / 600.0f;

// Each row holds a forward vector and then an up vector, indexed by selectStandardView's view
// number.
constexpr Vec3 kViews[kStandardViewCount][2] = {
    {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, -1, 0}},
};

// Rodrigues' rotation of v by theta about k; k must be a unit vector.
Vec3 rotateAbout(const Vec3& v, const Vec3& k, float theta) {
    const float c = std::cos(theta), s = std::sin(theta);
    return add(add(scale(v, c), scale(cross(k, v), s)), scale(k, dot(k, v) * (1 - c)));
}

void orthogonaliseUp(VrCamera& cam) {
    // Removes up's component along forward, so the two stay perpendicular as rounding drifts over
    // repeated rotations.
    cam.up = normalize(sub(cam.up, scale(cam.forward, dot(cam.forward, cam.up))));
}

void clampDistance(VrCamera& cam) { cam.distance = std::clamp(cam.distance, kMinDistance, kMaxDistance); }

} // namespace

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 scale(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 normalize(const Vec3& a) {
    const float len = std::sqrt(dot(a, a));
    return len > 0 ? scale(a, 1.0f / len) : a;
}

Vec3 VrCamera::right() const { return normalize(cross(forward, up)); }
Vec3 VrCamera::eye() const { return sub(pan, scale(forward, distance)); }

float fitDistance(const VrCamera& cam, const float half[3], float aspect) {
    if (!(aspect > 0)) aspect = kFallbackAspect;
    const Vec3 r = cam.right();
    float sx = 0, sy = 0, sz = 0;
    for (int i = 0; i < 3; ++i) {
        // Projects the box's half extents onto the camera axes. For the default camera (right
        // (1,0,0)), half {1,1,1} and aspect 2: sx = sy = sz = 1, so d = max(1/0.9, 1/0.45) + 1 =
        // 3.22.
        sx += std::fabs(r[size_t(i)]) * half[i];
        sy += std::fabs(cam.up[size_t(i)]) * half[i];
        sz += std::fabs(cam.forward[size_t(i)]) * half[i];
    }
    // Adding sz places the box's near face, sz in front of the centre, at the distance where the
    // extents fit.
    const float d = std::max(sx / (aspect * kTanHalfFov), sy / kTanHalfFov) + sz;
    // A degenerate box falls back to distance 1.
    return d > 0.05f ? d : 1.0f;
}

void resetCamera(VrCamera& cam, const float half[3], float aspect) {
    cam = VrCamera{};
    cam.distance = fitDistance(cam, half, aspect);
}

void selectStandardView(VrCamera& cam, int view) {
    if (view < 0 || view >= kStandardViewCount) return;
    cam.forward = kViews[view][0];
    cam.up = kViews[view][1];
    cam.view = view;
}

void rotateByDrag(VrCamera& cam, float dx, float dy) {
    // The axis lies in the screen plane, perpendicular to the drag: a horizontal drag turns about
    // up and a vertical one about right. A 100-pixel drag turns 0.8 rad.
    const Vec3 axis = add(scale(cam.up, dx), scale(cam.right(), dy));
    const float len = std::sqrt(dot(axis, axis));
    if (len < 0.000001f) return;
    const Vec3 k = scale(axis, 1.0f / len);
    const float theta = kRotatePerPixel * len;
    cam.forward = normalize(rotateAbout(cam.forward, k, theta));
    cam.up = normalize(rotateAbout(cam.up, k, theta));
    orthogonaliseUp(cam);
    // A free rotation no longer matches any standard view.
    cam.view = -1;
}

void autoRotateStep(VrCamera& cam) {
    const Vec3 z{0, 0, 1};
    cam.forward = normalize(rotateAbout(cam.forward, z, kAutoRotateStep));
    cam.up = normalize(rotateAbout(cam.up, z, kAutoRotateStep));
    orthogonaliseUp(cam);
}

void panByDrag(VrCamera& cam, float dx, float dy) {
    // Scaled by distance, so one pixel of drag moves the scene about equally on screen at any
    // zoom.
    const Vec3 move = sub(scale(cam.up, dy), scale(cam.right(), dx));
    cam.pan = add(cam.pan, scale(move, kPanPerPixel * cam.distance));
}

void zoomByDrag(VrCamera& cam, float dy) {
    // A downward drag of 100 pixels multiplies the distance by 1.5 before clamping.
    cam.distance *= 1 + kZoomPerPixel * dy;
    clampDistance(cam);
}

void zoomByWheel(VrCamera& cam, bool awayFromUser) {
    cam.distance *= awayFromUser ? 0.9f : 1.1f;
    clampDistance(cam);
}

void lightByDrag(VrLight& light, float dx, float dy) {
    light.azimuth += kLightPerPixel * dx;
    // Elevation stops 1.4 rad either side of the horizon, short of the poles; azimuth is
    // unbounded.
    light.elevation = std::clamp(light.elevation - kLightPerPixel * dy, -kMaxElevation, kMaxElevation);
    light.on = true;
}

Vec3 lightDirection(const VrLight& light) {
    const float ce = std::cos(light.elevation);
    // Azimuth 0 and elevation 0.4 give about (0, -0.92, 0.39).
    return {ce * std::sin(light.azimuth), -ce * std::cos(light.azimuth), std::sin(light.elevation)};
}

Vec3 pixelRay(const VrCamera& cam, float px, float py, int width, int height) {
    // u and v run over pixel centres in 0...1; a width or height of 0 counts as 1.
    const float u = (px + 0.5f) / float(std::max(1, width)), v = (py + 0.5f) / float(std::max(1, height));
    const float aspect = float(std::max(1, width)) / float(std::max(1, height));
    const Vec3 r = cam.right();
    // The horizontal offset is widened by the aspect so pixels stay square. v grows downwards, so
    // it is negated against up.
    return normalize(add(add(cam.forward, scale(r, (u - 0.5f) * 2 * kTanHalfFov * aspect)),
                         scale(cam.up, (0.5f - v) * 2 * kTanHalfFov)));
}

} // namespace vel
