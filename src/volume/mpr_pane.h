#pragma once
// The picture of one MPR pane: the plane through the cursor, nearest-neighbour sampled into a
// bitmap 256 pixels wide, windowed with a display gamma and tinted green where the mask is set.
// The window stretches it onto the pane.

#include "volume/mask.h"
#include "volume/volume.h"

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

// Rows of the bitmap for a plane: the plane's aspect in voxels, at least 8; 0 without voxels.
int32_t mprBitmapHeight(const Volume& volume, MprPlane plane);

// An empty image when the volume holds no voxels.
MprImage renderMprPane(const Volume& volume, const Mask& mask, MprPlane plane, const MprView& view);

} // namespace vel
