#pragma once
// The picture of one MPR pane: the plane through the cursor, nearest-neighbour sampled, windowed
// with a display gamma and tinted green where the mask is set. The window samples straight into
// the pane's image rectangle; renderMprPane gives the classic bitmap 256 pixels wide.

#include "volume/mask.h"
#include "volume/volume.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vel {

enum class MprPlane { axial, coronal, sagittal };

inline constexpr int32_t kMprBitmapWidth = 256;

// RGBA, 4 bytes per pixel, row by row, alpha 255.
struct MprImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The grey level of every stored value for one window and rescale, so a frame costs a table look-up
// per pixel instead of a power.
struct GreyTable {
    float center = 0, width = 0, slope = 1, intercept = 0;
    // Stored values are signed 16-bit: each lies at its value plus this offset.
    static constexpr int32_t kOffset = 32768;
    std::array<uint8_t, 2 * kOffset> grey{};

    bool matches(const Volume& v, float c, float w) const {
        return center == c && width == w && slope == v.rescaleSlope && intercept == v.rescaleIntercept;
    }
    uint8_t at(int16_t stored) const { return grey[size_t(int32_t(stored) + kOffset)]; }
};

void fillGreyTable(GreyTable& table, const Volume& volume, float center, float width);

// Rows of the classic bitmap for a plane: the plane's aspect in voxels, at least 8; 0 without voxels.
int32_t mprBitmapHeight(const Volume& volume, MprPlane plane);

// Samples the plane through `cursor` into width x height pixels, 0xFFRRGGBB each, `stride` pixels
// per row. Pixel (j, i) shows the voxel a click there selects (mprVoxelAt in mpr_geometry.h).
void renderMprPlane(const Volume& volume, const Mask& mask, MprPlane plane, const int32_t cursor[3],
                    const GreyTable& table, int32_t width, int32_t height, uint32_t* out, size_t stride);

// An empty image when the volume holds no voxels.
MprImage renderMprPane(const Volume& volume, const Mask& mask, MprPlane plane, const MprView& view);

} // namespace vel
