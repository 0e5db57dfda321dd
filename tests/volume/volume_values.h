#pragma once
// Every stored value of an editing volume in voxel order, for tests that compare volumes.

#include "volume/volume.h"

#include <vector>

namespace volume_test {

inline std::vector<int16_t> allVoxels(const vel::Volume& v) {
    std::vector<int16_t> out;
    for (int32_t z = 0; z < v.sizeZ; ++z)
        for (int32_t y = 0; y < v.sizeY; ++y)
            for (int32_t x = 0; x < v.sizeX; ++x) out.push_back(vel::voxelAt(v, x, y, z));
    return out;
}

} // namespace volume_test
