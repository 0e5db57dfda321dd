#pragma once
// The editing volume: the stored 16-bit values of one series at full resolution, converted to
// Hounsfield units on each access. The application owns one and passes it by reference.

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

struct Volume {
    int32_t sizeX = 0;           // columns
    int32_t sizeY = 0;           // rows
    int32_t sizeZ = 0;           // slices
    std::vector<int16_t> voxels; // (x, y, z) at x + sizeX * (y + sizeY * z); stored values
    float rescaleSlope = 1.0f;
    float rescaleIntercept = 0.0f;
    float spacingX = 1.0f; // mm
    float spacingY = 1.0f;
    float spacingZ = 1.0f;
    bool flipY = false; // first image's column cosine y is negative
    bool flipZ = false; // first image's slice normal has a negative z
    std::string seriesUid;
    std::vector<int32_t> sliceOfImage; // volume slice of each series image, -1 where none

    size_t voxelCount() const { return size_t(sizeX) * size_t(sizeY) * size_t(sizeZ); }
    bool hasVoxels() const { return !voxels.empty() && voxels.size() == voxelCount(); }
};

// The crosshair and window of the MPR view; building a volume resets them.
struct MprView {
    int32_t cursor[3] = {0, 0, 0};
    float windowCenter = 0.0f;
    float windowWidth = 0.0f;
};

// The stored value at (x, y, z), each coordinate clamped into the volume; 0 without voxels.
int16_t voxelAt(const Volume& volume, int32_t x, int32_t y, int32_t z);
// voxelAt converted with the volume's rescale.
float huAt(const Volume& volume, int32_t x, int32_t y, int32_t z);
// The volume slice of a series image; -1 for an index outside the table.
int32_t sliceOfImage(const Volume& volume, int64_t imageIndex);

} // namespace vel
