#pragma once
// Where a plane of the MPR window lies on the screen and how screen points and voxels map onto
// each other. Every plane is drawn at its physical aspect (the voxel spacing enters), and the
// picture, clicks, crosshair, brush and measurements all go through the same rectangle.

#include "volume/mpr_pane.h"
#include "volume/volume.h"

#include <cstdint>

namespace vel {

struct PixelRect {
    int32_t left = 0, top = 0, width = 0, height = 0;

    bool operator==(const PixelRect&) const = default;
};

// One screen axis of a plane: `pixels` screen pixels show `voxels` voxels, the first pixel the
// last voxel when `reversed`.
struct MprAxis {
    int32_t voxels = 1, pixels = 1;
    bool reversed = false;

    // The voxel screen pixel p (0...pixels-1) shows.
    int32_t voxelOf(int32_t p) const;
    // The middle of the pixels showing voxel v; the one pixel covering it when it is narrower.
    int32_t pixelOf(int32_t v) const;
    // The voxel position of a fraction (0...1) of the axis, unclamped, in voxel units.
    double position(double fraction) const;
};

// The volume axes a plane shows across (horizontal) and down (vertical), and the axis it cuts.
struct PlaneAxes {
    int across, down, through; // 0 x, 1 y, 2 z
};
PlaneAxes planeAxes(MprPlane plane);

// The plane's extent in millimetres (across, down).
void planeExtentMm(const Volume& volume, MprPlane plane, double& across, double& down);

// The plane at its physical aspect, scaled to fit the pane, sizes rounded, centred with integer
// halving of the spare space. Empty without voxels.
PixelRect mprImageRect(const Volume& volume, MprPlane plane, PixelRect pane);

// The two screen axes of a plane drawn `width` x `height` pixels.
MprAxis mprAcross(const Volume& volume, MprPlane plane, int32_t width);
MprAxis mprDown(const Volume& volume, MprPlane plane, int32_t height);

// The voxel under pixel (ox, oy) of the image rectangle, the coordinate the plane cuts taken from
// `cursor`; ox, oy within 0...size-1.
void mprVoxelAt(const Volume& volume, MprPlane plane, const PixelRect& rect, int32_t ox, int32_t oy,
                const int32_t cursor[3], int32_t voxel[3]);

// A click at screen point (x, y): clamped into the rectangle, then the cursor's two in-plane
// coordinates follow it.
void mprCursorFromPoint(const Volume& volume, MprPlane plane, const PixelRect& rect, int32_t x, int32_t y,
                        int32_t cursor[3]);

// Where the crosshair lines cross on the screen for the cursor.
void mprCrosshairPoint(const Volume& volume, MprPlane plane, const PixelRect& rect, const int32_t cursor[3],
                       int32_t& x, int32_t& y);

// A point given as fractions of the image rectangle, in millimetres of the volume (unclamped);
// the cut coordinate comes from the cursor.
void mprPointMm(const Volume& volume, MprPlane plane, const int32_t cursor[3], double fx, double fy,
                double mm[3]);

} // namespace vel
