/*
 * Reads the volume's stored values and switches it between borrowing a series' pixel buffers and
 * owning one contiguous copy. setOwnedVoxels is the one place that installs owned values and
 * points each slice into them.
 */
#include "volume/volume.h"

#include "dicom/modality_value.h"

#include <algorithm>

namespace vel {

int16_t voxelAt(const Volume& volume, int32_t x, int32_t y, int32_t z) {
    if (!volume.hasVoxels()) return 0;
    // Clamping repeats the edge voxel: with sizeX 512, x = -3 reads x = 0 and x = 600 reads x =
    // 511.
    x = std::clamp(x, 0, volume.sizeX - 1);
    y = std::clamp(y, 0, volume.sizeY - 1);
    z = std::clamp(z, 0, volume.sizeZ - 1);
    return volume.voxels[size_t(z)][size_t(x) + size_t(volume.sizeX) * size_t(y)];
}

float huAt(const Volume& volume, int32_t x, int32_t y, int32_t z) {
    return modalityValue(float(voxelAt(volume, x, y, z)), volume.rescaleSlope, volume.rescaleIntercept);
}

int32_t sliceOfImage(const Volume& volume, int64_t imageIndex) {
    if (imageIndex < 0 || imageIndex >= int64_t(volume.sliceOfImage.size())) return -1;
    return volume.sliceOfImage[size_t(imageIndex)];
}

void releaseVoxels(Volume& volume) {
    // Swapping with an empty vector also frees the capacity, which clear() would keep.
    std::vector<const int16_t*>().swap(volume.voxels);
    std::vector<int16_t>().swap(volume.ownedVoxels);
}

void ownVoxels(Volume& volume) {
    // An owning or empty volume has nothing to copy.
    if (!volume.borrowsPixels()) return;
    const size_t plane = volume.planeCount();
    std::vector<int16_t> copy(volume.voxelCount());
    for (size_t z = 0; z < volume.voxels.size(); ++z)
        std::copy_n(volume.voxels[z], plane, copy.data() + plane * z);
    setOwnedVoxels(volume, std::move(copy));
}

void setOwnedVoxels(Volume& volume, std::vector<int16_t> values) {
    const size_t plane = volume.planeCount();
    // A wrong count or a zero plane leaves the volume empty rather than with slice pointers past
    // the end of the values.
    if (values.size() != volume.voxelCount() || plane == 0) {
        releaseVoxels(volume);
        return;
    }
    volume.ownedVoxels = std::move(values);
    volume.voxels.resize(size_t(volume.sizeZ));
    for (size_t z = 0; z < volume.voxels.size(); ++z)
        volume.voxels[z] = volume.ownedVoxels.data() + plane * z;
}

} // namespace vel
