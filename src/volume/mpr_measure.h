#pragma once
// The MPR window's measurements: points kept as fractions of the pane's image rectangle, results
// in millimetres and Hounsfield units of the volume through the same mapping as a click.

#include "volume/mpr_geometry.h"
#include "volume/volume.h"

#include <array>
#include <optional>
#include <string>

namespace vel {

enum class MprTool { length = 0, angle = 1, ellipse = 2, rectangle = 3, probe = 4 };
inline constexpr int kMprToolCount = 5;

struct FracPoint {
    double x = 0, y = 0; // 0...1 of the image rectangle
};

struct MprMeasurement {
    MprPlane pane = MprPlane::axial;
    MprTool tool = MprTool::length;
    std::array<FracPoint, 3> points{};
    int pointCount = 0;
    std::string label; // at most 63 characters
};

inline constexpr double kMinLengthMm = 0.5, kMinAreaMm2 = 0.5;
inline constexpr double kEllipseFactor = 0.7853982;

// A screen point as fractions of the rectangle, clamped to it.
FracPoint fractionOf(const PixelRect& rect, int32_t x, int32_t y);

double mprLengthMm(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint a, FracPoint b);

struct MprAreaResult {
    double areaMm2 = 0;
    double meanHu = 0;
};
// The ellipse or rectangle spanned by two corners: area from the millimetre points, mean over the
// rectangle's screen pixels that map into the volume (and lie inside the ellipse).
MprAreaResult mprAreaResult(const Volume& v, MprPlane plane, const int32_t cursor[3], const PixelRect& rect,
                            FracPoint a, FracPoint b, bool ellipse);

// The angle at B between A and C in the plane, degrees; 0 when a side is too short.
double mprAngleDegrees(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint a, FracPoint b,
                       FracPoint c);

// The Hounsfield value under a point, nothing when it maps outside the volume.
std::optional<float> mprProbeHu(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint p);

} // namespace vel
