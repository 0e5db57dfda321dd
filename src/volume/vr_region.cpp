/*
 * Resamples the segmentation mask onto the render grid as 0/255 bytes, redoing it only when the
 * mask's generation changes; the return tells whether the region changed.
 */
#include "volume/grid_index.h"
#include "volume/parallel_rows.h"
#include "volume/vr_volume.h"

#include <algorithm>

namespace vel {

bool refreshRegion(VrVolume& vol, const Mask& mask) {
    if (mask.generation == vol.regionGeneration) return false;
    vol.regionGeneration = mask.generation;
    // A missing or mis-sized mask drops the region, which counts as a change only if one existed.
    if (mask.bytes.empty() || mask.bytes.size() != mask.voxelCount()) {
        const bool had = !vol.region.empty();
        vol.region.clear();
        return had;
    }
    vol.region.assign(vol.voxelCount(), 0);
    // An empty mask is not read: its untouched pages would become resident for nothing.
    if (mask.count == 0) return true;
    forEachRowParallel(vol.sizeZ, [&](int k) {
        const int32_t mz = std::min(int32_t(double(mask.sizeZ) / vol.sizeZ * k), mask.sizeZ - 1);
        for (int32_t j = 0; j < vol.sizeY; ++j) {
            const int32_t my = std::min(int32_t(double(mask.sizeY) / vol.sizeY * j), mask.sizeY - 1);
            uint8_t* out =
                vol.region.data() + gridIndex(0, size_t(j), size_t(k), size_t(vol.sizeX), size_t(vol.sizeY));
            for (int32_t i = 0; i < vol.sizeX; ++i) {
                // Nearest neighbour by truncated scaling: a 512-wide mask on a 256-wide grid reads
                // mask column 6 for i = 3.
                const int32_t mx = std::min(int32_t(double(mask.sizeX) / vol.sizeX * i), mask.sizeX - 1);
                out[i] = mask.bytes[mask.index(mx, my, mz)] ? 255 : 0;
            }
        }
    });
    return true;
}

} // namespace vel
