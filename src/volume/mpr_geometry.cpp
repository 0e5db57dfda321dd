/*
 * Maps between pane pixels, voxel indices and millimetres for the three MPR planes. `planeAxes`
 * picks which volume axes run across, down and through a plane. An `MprAxis` holds one screen
 * axis's voxel count, pixel count and direction. `mprImageRect` fits the plane's extent in mm into
 * the pane, keeping its proportions. The cursor, crosshair and point functions build `MprAxis`
 * values from that rect's size.
 */
#include "volume/mpr_geometry.h"

#include <algorithm>

namespace vel {
namespace {

int32_t sizeOf(const Volume& v, int axis) { return axis == 0 ? v.sizeX : axis == 1 ? v.sizeY : v.sizeZ; }

double spacingOf(const Volume& v, int axis) {
    const float s = axis == 0 ? v.spacingX : axis == 1 ? v.spacingY : v.spacingZ;
    // A zero or negative spacing is taken as 1 mm.
    return s > 0 ? double(s) : 1.0;
}

// The axial rows run down the screen unless the rows point the other way; the coronal and
// sagittal planes show the highest slice at the top unless the slice order is reversed.
bool downReversed(const Volume& v, MprPlane plane) { return plane == MprPlane::axial ? v.flipY : !v.flipZ; }
bool acrossReversed(const Volume& v, MprPlane plane) { return plane == MprPlane::sagittal && v.flipY; }

} // namespace

int32_t MprAxis::voxelOf(int32_t p) const {
    const int64_t q = reversed ? int64_t(pixels) - 1 - p : p;
    // Scales a pixel down to a voxel by integer division. Example: 100 voxels over 400 pixels, p =
    // 7 gives 700 / 400 = voxel 1.
    return int32_t(std::clamp<int64_t>(q * voxels / std::max(pixels, 1), 0, std::max(voxels - 1, 0)));
}

int32_t MprAxis::pixelOf(int32_t v) const {
    const int64_t n = std::max(voxels, 1), len = pixels;
    // Pixels first up to end - 1 are those `voxelOf` maps back to v, and the middle one is taken.
    // Example: 100 voxels over 400 pixels, v = 1 gives first 4, end 8, q = 5. When pixels are
    // fewer than voxels, end can equal first, and first is used.
    const int64_t first = (len * v + n - 1) / n, end = (len * (v + 1) + n - 1) / n;
    const int64_t q =
        std::clamp<int64_t>(end > first ? (first + end - 1) / 2 : first, 0, std::max<int64_t>(len - 1, 0));
    return int32_t(reversed ? len - 1 - q : q);
}

// Position in voxel units along the axis for a fraction 0...1 of its length, mirrored when
// reversed.
double MprAxis::position(double fraction) const { return (reversed ? 1.0 - fraction : fraction) * voxels; }

PlaneAxes planeAxes(MprPlane plane) {
    switch (plane) {
    case MprPlane::axial:
        return {0, 1, 2};
    case MprPlane::coronal:
        return {0, 2, 1};
    case MprPlane::sagittal:
        break;
    }
    // Sagittal: y across, z down, x through.
    return {1, 2, 0};
}

void planeExtentMm(const Volume& volume, MprPlane plane, double& across, double& down) {
    const PlaneAxes a = planeAxes(plane);
    across = sizeOf(volume, a.across) * spacingOf(volume, a.across);
    down = sizeOf(volume, a.down) * spacingOf(volume, a.down);
}

PixelRect mprImageRect(const Volume& volume, MprPlane plane, PixelRect pane) {
    double across = 0, down = 0;
    planeExtentMm(volume, plane, across, down);
    if (!volume.hasVoxels() || across <= 0 || down <= 0 || pane.width <= 0 || pane.height <= 0) return {};
    // Pixels per mm, the smaller scale so both directions fit. Example: pane 400 × 300 and extent
    // 200 × 100 mm give s = 2, an image of 400 × 200 pixels centred 50 pixels down.
    const double s = std::min(pane.height / down, pane.width / across);
    PixelRect r;
    r.width = std::max(1, int32_t(across * s + 0.5));
    r.height = std::max(1, int32_t(down * s + 0.5));
    r.left = pane.left + (pane.width - r.width) / 2;
    r.top = pane.top + (pane.height - r.height) / 2;
    return r;
}

MprAxis mprAcross(const Volume& volume, MprPlane plane, int32_t width) {
    return {sizeOf(volume, planeAxes(plane).across), std::max(width, 1), acrossReversed(volume, plane)};
}

MprAxis mprDown(const Volume& volume, MprPlane plane, int32_t height) {
    return {sizeOf(volume, planeAxes(plane).down), std::max(height, 1), downReversed(volume, plane)};
}

void mprVoxelAt(const Volume& volume, MprPlane plane, const PixelRect& rect, int32_t ox, int32_t oy,
                const int32_t cursor[3], int32_t voxel[3]) {
    const PlaneAxes a = planeAxes(plane);
    // The through coordinate keeps the cursor's slice; only the two in-plane coordinates come from
    // the point.
    voxel[a.through] = cursor[a.through];
    voxel[a.across] = mprAcross(volume, plane, rect.width).voxelOf(ox);
    voxel[a.down] = mprDown(volume, plane, rect.height).voxelOf(oy);
}

void mprCursorFromPoint(const Volume& volume, MprPlane plane, const PixelRect& rect, int32_t x, int32_t y,
                        int32_t cursor[3]) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // A point outside the image moves the cursor to the nearest edge pixel.
    const int32_t ox = std::clamp(x - rect.left, 0, rect.width - 1);
    const int32_t oy = std::clamp(y - rect.top, 0, rect.height - 1);
    int32_t v[3];
    mprVoxelAt(volume, plane, rect, ox, oy, cursor, v);
    std::copy(v, v + 3, cursor);
}

void mprCrosshairPoint(const Volume& volume, MprPlane plane, const PixelRect& rect, const int32_t cursor[3],
                       int32_t& x, int32_t& y) {
    const PlaneAxes a = planeAxes(plane);
    x = rect.left + mprAcross(volume, plane, rect.width).pixelOf(cursor[a.across]);
    y = rect.top + mprDown(volume, plane, rect.height).pixelOf(cursor[a.down]);
}

void mprPointMm(const Volume& volume, MprPlane plane, const int32_t cursor[3], double fx, double fy,
                double mm[3]) {
    const PlaneAxes a = planeAxes(plane);
    double v[3];
    v[a.through] = cursor[a.through];
    // The pixel count does not matter to `position`, so 1 is passed.
    v[a.across] = mprAcross(volume, plane, 1).position(fx);
    v[a.down] = mprDown(volume, plane, 1).position(fy);
    // Voxel coordinates times each volume axis's spacing give millimetres.
    for (int i = 0; i < 3; ++i) mm[i] = v[i] * spacingOf(volume, i);
}

} // namespace vel
