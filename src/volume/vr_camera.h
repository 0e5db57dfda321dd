#pragma once
// The 3D view's camera: an orbit around the point looked at, moved by drags, wheel steps, the six
// standard views and the auto-rotation.

#include <array>

namespace vel {

using Vec3 = std::array<float, 3>;

inline constexpr float kTanHalfFov = 0.45f;
inline constexpr float kMinDistance = 0.8f, kMaxDistance = 6.0f;
inline constexpr int kStandardViewCount = 6;

struct VrCamera {
    Vec3 forward{0, 1, 0};
    Vec3 up{0, 0, 1};
    float distance = 2.0f;
    Vec3 pan{0, 0, 0}; // the point looked at
    int view = 0;      // selected standard view, -1 none

    Vec3 right() const;
    Vec3 eye() const;
};

Vec3 add(const Vec3& a, const Vec3& b);
Vec3 sub(const Vec3& a, const Vec3& b);
Vec3 scale(const Vec3& a, float s);
float dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
Vec3 normalize(const Vec3& a);

// The distance at which the box [-half, +half] fills the render area of the given aspect.
float fitDistance(const VrCamera& cam, const float half[3], float aspect);
// Anterior view, pan 0, at the fit distance.
void resetCamera(VrCamera& cam, const float half[3], float aspect);
// 0 anterior, 1 posterior, 2 left, 3 right, 4 from above, 5 from below; distance and pan kept.
void selectStandardView(VrCamera& cam, int view);
void rotateByDrag(VrCamera& cam, float dx, float dy);
void autoRotateStep(VrCamera& cam);
void panByDrag(VrCamera& cam, float dx, float dy);
void zoomByDrag(VrCamera& cam, float dy);
// One wheel step: away from the user (positive) brings the camera closer.
void zoomByWheel(VrCamera& cam, bool awayFromUser);

struct VrLight {
    bool on = false;
    float azimuth = 0.0f;
    float elevation = 0.4f;
};
void lightByDrag(VrLight& light, float dx, float dy);
Vec3 lightDirection(const VrLight& light);

// The unit ray through the centre of pixel (px, py) of a render area (v grows downwards).
Vec3 pixelRay(const VrCamera& cam, float px, float py, int width, int height);

} // namespace vel
