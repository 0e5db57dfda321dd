#include "volume/volume.h"

#include "dicom/modality_value.h"

#include <algorithm>

namespace vel {

int16_t voxelAt(const Volume& volume, int32_t x, int32_t y, int32_t z) {
    if (!volume.hasVoxels()) return 0;
    x = std::clamp(x, 0, volume.sizeX - 1);
    y = std::clamp(y, 0, volume.sizeY - 1);
    z = std::clamp(z, 0, volume.sizeZ - 1);
    return volume.voxels[size_t(x) + size_t(volume.sizeX) * (size_t(y) + size_t(volume.sizeY) * size_t(z))];
}

float huAt(const Volume& volume, int32_t x, int32_t y, int32_t z) {
    return modalityValue(float(voxelAt(volume, x, y, z)), volume.rescaleSlope, volume.rescaleIntercept);
}

int32_t sliceOfImage(const Volume& volume, int64_t imageIndex) {
    if (imageIndex < 0 || imageIndex >= int64_t(volume.sliceOfImage.size())) return -1;
    return volume.sliceOfImage[size_t(imageIndex)];
}

} // namespace vel
