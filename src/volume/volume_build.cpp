#include "volume/volume_build.h"

#include <cmath>

namespace vel {
namespace {

// Positions closer than this along the normal count as no geometry at all.
constexpr double kMinExtent = 0.001;

bool slicesComplete(const Series& series, size_t sliceBytes) {
    for (const DicomImage& im : series.images)
        if (im.pixels.size() < sliceBytes) return false;
    return true;
}

void fillVoxels(Volume& volume, const Series& series, const std::vector<OrderedSlice>& slices) {
    const size_t plane = size_t(volume.sizeX) * size_t(volume.sizeY);
    volume.voxels.assign(plane * slices.size(), 0);
    volume.sliceOfImage.assign(series.images.size(), -1);
    for (size_t z = 0; z < slices.size(); ++z) {
        const DicomImage& im = series.images[slices[z].imageIndex];
        volume.sliceOfImage[slices[z].imageIndex] = int32_t(z);
        int16_t* out = volume.voxels.data() + plane * z;
        for (size_t i = 0; i < plane; ++i) out[i] = storedSample(im, i);
    }
}

} // namespace

bool buildVolume(Volume& volume, Mask& mask, MprView& view, const Series& series, float windowCenter,
                 float windowWidth, std::string& message) {
    message = checkSliceEligibility(series);
    if (!message.empty()) return false;
    const std::vector<OrderedSlice> slices = orderSlices(series);
    if (std::fabs(slices.back().key - slices.front().key) < kMinExtent) {
        message = kMsgNoGeometry;
        return false;
    }
    const DicomImage& first = series.images.front();
    const DicomImage& slice0 = series.images[slices.front().imageIndex];
    // Checked before anything changes, so a short slice costs only the old voxels.
    if (!slicesComplete(series, size_t(first.columns) * first.rows * 2)) {
        volume.voxels = {};
        message = kMsgShortPixels;
        return false;
    }
    volume.sizeX = int32_t(first.columns);
    volume.sizeY = int32_t(first.rows);
    volume.sizeZ = int32_t(slices.size());
    volume.voxels = {};
    fillVoxels(volume, series, slices);
    volume.rescaleSlope = slice0.rescaleSlope;
    volume.rescaleIntercept = slice0.rescaleIntercept;
    volume.spacingX = slice0.pixelSpacingX > 0 ? slice0.pixelSpacingX : 1.0f;
    volume.spacingY = slice0.pixelSpacingY > 0 ? slice0.pixelSpacingY : 1.0f;
    volume.spacingZ = float(averageSliceSpacing(slices));
    volume.flipY = first.columnCosineY < 0;
    volume.flipZ = first.sliceNormal[2] < 0;
    volume.seriesUid = first.seriesUid;

    view.cursor[0] = volume.sizeX / 2;
    view.cursor[1] = volume.sizeY / 2;
    view.cursor[2] = volume.sizeZ / 2;
    view.windowCenter = windowCenter;
    view.windowWidth = windowWidth;
    bindMaskToVolume(mask, volume);
    return true;
}

bool ensureVolumeForSeries(Volume& volume, Mask& mask, MprView& view, const Series& series,
                           float windowCenter, float windowWidth) {
    if (!series.images.empty()) {
        const DicomImage& first = series.images.front();
        if (volume.hasVoxels() && volume.sizeX == int64_t(first.columns) &&
            volume.sizeY == int64_t(first.rows) && volume.sizeZ == int64_t(series.images.size()) &&
            volume.seriesUid == first.seriesUid)
            return true;
    }
    std::string message;
    return buildVolume(volume, mask, view, series, windowCenter, windowWidth, message);
}

} // namespace vel
