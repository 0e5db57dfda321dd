#pragma once
// The grids the volume renderer samples, built once per 3D window from the series' pixels: an
// 8-bit density grid of at most 512 voxels a side, smoothed; unit normals on a grid of at most 256
// cells a side; the minimum and maximum of every 16^3 brick; the segmentation region.
// One file per step: vr_plan (what a build reads of the series), vr_density (resampling),
// vr_smoothing, vr_gradient, vr_bricks, vr_region; vr_volume runs them in order.

#include "dicom/pixel_memory.h"
#include "dicom/series.h"
#include "volume/mask.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vel {

// The text key of the message a series that does not build gets.
inline constexpr const char* kMsgVrBuildFailed = "vrBuildFail";

inline constexpr int32_t kVrMaxSide = 512;
inline constexpr int32_t kVrGradientMaxSide = 256;
inline constexpr int64_t kVrGradientMaxCells = 67108864;
inline constexpr int32_t kVrBrickSide = 16;

// A grid of tens of megabytes. Its memory comes as the images' pixels do, in huge pages where the
// system offers them: faulting 80 MB in 4 KiB at a time took longer than building the grid.
template <class T> using VrGrid = std::vector<T, PixelAllocator<T>>;

struct VrVolume {
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    // (x, y, z) at gridIndex(x, y, z, sizeX, sizeY); the byte of a Hounsfield value as vr_density.h says
    VrGrid<uint8_t> density;
    float extent[3] = {0, 0, 0};        // mm
    float half[3] = {0.5f, 0.5f, 0.5f}; // the box [-half, +half] in world units, longest side 1

    // Where the series' acquired slices lie, to place the 2D slice inside the volume.
    float sliceNormal[3] = {0, 0, 1};
    double firstKey = 0;     // position of the first ordered slice along the normal, mm
    double sliceSpacing = 0; // mm
    int32_t sliceCount = 0;  // images of the series

    int32_t gradX = 0, gradY = 0, gradZ = 0;
    VrGrid<int8_t> gradient; // 4 per cell: outward unit normal x 127, 0; empty when too large

    int32_t brickX = 0, brickY = 0, brickZ = 0;
    std::vector<uint8_t> bricks; // 2 per brick: minimum, maximum density byte
    // 1 per brick: the greatest density byte a trilinear sample taken in the brick can read (its
    // voxels and the neighbours next to them). A MIP sample there cannot raise a running maximum
    // at or above it, so it need not be read.
    std::vector<uint8_t> brickReach;
    // 1 per brick: the least density byte such a sample can read. A MinIP sample there cannot lower
    // a running minimum at or below it.
    std::vector<uint8_t> brickFloor;
    // Least and greatest density byte on each face (-x, +x, -y, +y, -z, +z). The sampler clamps, so
    // this is all a sample beyond that face can read: a ray that has left the box through a face
    // whose values cannot change its result stops there. Set with the bricks.
    uint8_t faceMin[6] = {0, 0, 0, 0, 0, 0};
    uint8_t faceMax[6] = {255, 255, 255, 255, 255, 255};
    // Least and greatest density byte of the whole grid: a MIP ray that has reached the greatest
    // (a MinIP ray the least) is done.
    uint8_t densityMin = 0, densityMax = 255;

    VrGrid<uint8_t> region; // 255 inside the mask, 0 elsewhere; empty until a mask is seen
    int32_t regionGeneration = -1;

    size_t voxelCount() const { return size_t(sizeX) * size_t(sizeY) * size_t(sizeZ); }
    bool hasGradient() const { return !gradient.empty(); }
    // Bytes held beside the density grid (normals, bricks, region).
    size_t extraBytes() const {
        return gradient.size() + bricks.size() + brickReach.size() + brickFloor.size() + region.size();
    }
};

// What a build reports to the thread that waits for it, and how that thread stops it.
struct VrBuildProgress {
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false};
};

// A build without a progress block is never cancelled and reports to no one.
inline bool buildCancelled(const VrBuildProgress* p) { return p && p->cancel.load(); }
inline void reportBuild(VrBuildProgress* p, int percent) {
    if (p) p->percent.store(percent);
}

// The density grid's size for a series of columns x rows x slices: the longest side at most 512.
void vrGridSize(int32_t columns, int32_t rows, int32_t slices, int32_t out[3]);

// One acquired slice as the build reads it: borrowed stored 16-bit values and their rescale.
struct VrSourceSlice {
    const uint8_t* pixels = nullptr;
    double rescaleSlope = 1, rescaleIntercept = 0;
};

// What a build needs of the series, taken on the series owner's thread. The pixels are borrowed,
// not copied: the owner keeps them alive (the list unchanged) until the build has finished.
struct VrBuildPlan {
    std::vector<VrSourceSlice> slices; // in spatial order
    int32_t columns = 0, rows = 0, longest = 0;
    float spacingX = 0, spacingY = 0; // of the first image
    float sliceNormal[3] = {0, 0, 1};
    double firstKey = 0, sliceSpacing = 0;
};

// Nothing when the series does not qualify, a slice is short or the z extent is zero.
std::optional<VrBuildPlan> planVrVolume(const Series& series);
// Resamples, smooths and derives the normal and brick grids; false when cancelled.
bool fillVrVolume(VrVolume& out, const VrBuildPlan& plan, VrBuildProgress* progress = nullptr);
// Both at once. False with `message` for the user when the series does not qualify, a slice is
// short, the z extent is zero or the build was cancelled.
bool buildVrVolume(VrVolume& out, const Series& series, std::string& message,
                   VrBuildProgress* progress = nullptr);

// Samples the plan's slices into the density grid (sized already), one output slice per task;
// stops between slices once the build is cancelled.
void resampleDensity(VrVolume& vol, const VrBuildPlan& plan, VrBuildProgress* progress);
// The three smoothing passes of the density grid, in place (exposed for the tests).
void smoothDensity(std::span<uint8_t> grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// The normal grid from the smoothed density; false (no grid) when it would exceed the cell limit.
bool buildGradientGrid(VrVolume& vol);
// The brick grid and the ranges of the faces and of the whole grid.
void buildBrickGrid(VrVolume& vol);

// Rebuilds the region grid from the mask when its generation moved; true when it changed. A mask
// that does not hold a grid clears the region.
bool refreshRegion(VrVolume& vol, const Mask& mask);

} // namespace vel
