/*
 * Computes the MPR window's measurements from points kept as fractions of the image rectangle.
 * Length, angle and area convert each point to millimetres through mprPointMm, so the results do
 * not depend on the pane's pixel size. The mean HU of an area instead walks the rectangle's screen
 * pixels and asks mprVoxelAt for each one, so it averages exactly the voxels the picture shows.
 * The probe turns its fraction into voxel positions along the two screen axes and floors them.
 */
#include "volume/mpr_measure.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// Sides this short or shorter give an angle of 0 instead of dividing by a near-zero length.
constexpr double kMinSide = 1e-4;
// Keeps the ellipse half-axes above zero, so a drag only one pixel thin still divides by a finite
// radius.
constexpr double kMinHalfAxis = 0.001;

// The two in-plane millimetre coordinates of a fraction point.
void planeMm(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint p, double& a, double& b) {
    double mm[3];
    mprPointMm(v, plane, cursor, p.x, p.y, mm);
    const PlaneAxes ax = planeAxes(plane);
    a = mm[ax.across];
    b = mm[ax.down];
}

// Sizes below 2 become 1, so fractions never divide by zero.
double extent(int32_t pixels) { return pixels < 2 ? 1.0 : double(pixels); }

} // namespace

FracPoint fractionOf(const PixelRect& rect, int32_t x, int32_t y) {
    const double w = extent(rect.width), h = extent(rect.height);
    // Clamped to the full size rather than size-1, so the right and bottom edges give exactly 1.0;
    // e.g. width 200 and x-left 250 gives 200/200 = 1.
    return {std::clamp(double(x - rect.left), 0.0, w) / w, std::clamp(double(y - rect.top), 0.0, h) / h};
}

double mprLengthMm(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint a, FracPoint b) {
    double pa[3], pb[3];
    mprPointMm(v, plane, cursor, a.x, a.y, pa);
    mprPointMm(v, plane, cursor, b.x, b.y, pb);
    return std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                     (pa[2] - pb[2]) * (pa[2] - pb[2]));
}

MprAreaResult mprAreaResult(const Volume& v, MprPlane plane, const int32_t cursor[3], const PixelRect& rect,
                            FracPoint a, FracPoint b, bool ellipse) {
    MprAreaResult r;
    double a0, b0, a1, b1;
    planeMm(v, plane, cursor, a, a0, b0);
    planeMm(v, plane, cursor, b, a1, b1);
    // The spans are in millimetres, so unequal voxel spacing counts in the area; an ellipse scales
    // its bounding box by kEllipseFactor.
    r.areaMm2 = std::fabs(a1 - a0) * std::fabs(b1 - b0) * (ellipse ? kEllipseFactor : 1.0);
    // Below the minimum the mean stays 0 and no pixels are read.
    if (r.areaMm2 < kMinAreaMm2) return r;
    const double w = extent(rect.width), h = extent(rect.height);
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // Centre and half-axes are in rectangle pixels; each pixel is tested at its centre (col +
    // 0.5).
    const double cx = (x0 + x1) / 2 * w, cy = (y0 + y1) / 2 * h;
    const double rx = std::max(kMinHalfAxis, (x1 - x0) / 2 * w),
                 ry = std::max(kMinHalfAxis, (y1 - y0) / 2 * h);
    double sum = 0;
    int64_t n = 0;
    // The ranges truncate fraction times size and are inclusive; e.g. y0 0.1, y1 0.3, h 200 gives
    // rows 20 to 60. A fraction of 1.0 yields row == height, which the bounds check skips.
    for (int32_t row = int32_t(y0 * h); row <= int32_t(y1 * h); ++row) {
        if (row < 0 || row >= rect.height) continue;
        for (int32_t col = int32_t(x0 * w); col <= int32_t(x1 * w); ++col) {
            if (col < 0 || col >= rect.width) continue;
            if (ellipse) {
                const double dy = (row + 0.5 - cy) / ry, dx = (col + 0.5 - cx) / rx;
                if (dx * dx + dy * dy > 1) continue;
            }
            int32_t vox[3];
            mprVoxelAt(v, plane, rect, col, row, cursor, vox);
            sum += huAt(v, vox[0], vox[1], vox[2]);
            ++n;
        }
    }
    // Zero when no pixel passed the checks.
    r.meanHu = n ? sum / double(n) : 0.0;
    return r;
}

double mprAngleDegrees(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint a, FracPoint b,
                       FracPoint c) {
    double ax, ay, bx, by, cx, cy;
    planeMm(v, plane, cursor, a, ax, ay);
    planeMm(v, plane, cursor, b, bx, by);
    planeMm(v, plane, cursor, c, cx, cy);
    const double ux = ax - bx, uy = ay - by, wx = cx - bx, wy = cy - by;
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    if (lu <= kMinSide || lw <= kMinSide) return 0;
    // The cosine is clamped because rounding can push it slightly past ±1, where acos would return
    // NaN.
    return std::acos(std::clamp((ux * wx + uy * wy) / (lu * lw), -1.0, 1.0)) * 180.0 / 3.1415927;
}

std::optional<float> mprProbeHu(const Volume& v, MprPlane plane, const int32_t cursor[3], FracPoint p) {
    const PlaneAxes ax = planeAxes(plane);
    const double across = mprAcross(v, plane, 1).position(p.x), down = mprDown(v, plane, 1).position(p.y);
    int32_t vox[3];
    vox[ax.through] = cursor[ax.through];
    vox[ax.across] = int32_t(std::floor(across));
    // Floored, not truncated: a position of -0.5 becomes -1 and is rejected below, where
    // truncation would wrongly accept voxel 0.
    vox[ax.down] = int32_t(std::floor(down));
    if (vox[0] < 0 || vox[1] < 0 || vox[2] < 0 || vox[0] >= v.sizeX || vox[1] >= v.sizeY || vox[2] >= v.sizeZ)
        return std::nullopt;
    return huAt(v, vox[0], vox[1], vox[2]);
}

} // namespace vel
