#pragma once
// Every voxel grid of this folder lies x fastest, then y, then z: the one place that says how.

#include <cstddef>
#include <cstdint>

namespace vel {

// Where voxel (x, y, z) lies in a grid of sizeX x sizeY x any voxels.
inline constexpr size_t gridIndex(size_t x, size_t y, size_t z, size_t sizeX, size_t sizeY) {
    return x + sizeX * (y + sizeY * z);
}

// How many cells of `side` voxels cover `length` voxels.
inline constexpr int64_t cellsCovering(int64_t length, int64_t side) { return (length + side - 1) / side; }

} // namespace vel
