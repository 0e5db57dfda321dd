#pragma once
// The reduced grid the coronal and sagittal reformats are cut from: Hounsfield values,
// nearest-neighbour down-sampled so that the largest side is at most 256 voxels.

#include "dicom/series.h"

#include <atomic>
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

// Everything the fill reads, taken from the series on the thread that owns it, so the fill can run
// on another thread without touching the series records. The pixel bytes are borrowed: the
// series' images must stay alive and unchanged until the fill returns.
struct CellSource {
    struct Slice {
        const uint8_t* pixels = nullptr; // stored values, signed 16-bit little endian
        float slope = 1.0f, intercept = 0.0f;
    };
    CellVolume shape;             // sizes and spacing; no voxels
    std::vector<Slice> slices;    // the source slice of each cell slice k
    std::vector<size_t> rowStart; // first source pixel of the row each cell row j takes
    std::vector<size_t> columnOf; // source column of each cell column i
};

// Nothing when the series is not a volume (see checkSliceEligibility), has no extent along
// the normal, or holds a short slice.
std::optional<CellSource> planCellVolume(const Series& series);

// Samples the grid on every core; nothing when `cancel` became true meanwhile.
std::optional<CellVolume> fillCellVolume(const CellSource& source, const std::atomic<bool>* cancel = nullptr);

std::optional<CellVolume> buildCellVolume(const Series& series);

} // namespace vel
