#pragma once
// The reduced grid the coronal and sagittal reformats are cut from: Hounsfield values,
// nearest-neighbour down-sampled so that the largest side is at most 256 voxels.

#include "dicom/series.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vel {

inline constexpr int32_t kCellMaxSide = 256;

struct CellVolume {
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;                 // each at least 1
    float spacingX = 1.0f, spacingY = 1.0f, spacingZ = 1.0f; // mm
    std::vector<int16_t> voxels;                             // Hounsfield values, same index order as Volume
};

// Nothing when the series is not a volume (see checkSliceEligibility), has no extent along
// the normal, or holds a short slice.
std::optional<CellVolume> buildCellVolume(const Series& series);

} // namespace vel
