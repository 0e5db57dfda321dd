/*
 * Builds the editing volume from a series. The series is first checked for eligibility, then its
 * slices are put in spatial order, and every pixel buffer is checked for length before the volume
 * changes. After that the slice pointers are filled in place or from a copy, and the geometry,
 * rescale and build id are set. The MPR crosshair goes to the centre and the mask is bound last,
 * once the sizes are final. ensureVolumeForSeries skips all of this when the volume already
 * matches the series by size and series UID.
 */
#include "volume/volume_build.h"

#include "volume/table_text.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vel {
namespace {

// Positions closer than this along the normal count as no geometry at all.
constexpr double kMinExtent = 0.001;

bool slicesComplete(const Series& series, size_t sliceBytes) {
    for (const DicomImage& im : series.images)
        if (im.pixels.size() < sliceBytes) return false;
    return true;
}

// The slice's stored values as they lie in its pixel buffer: 16-bit little-endian samples read as
// signed are exactly the values a copy would hold. Null where they cannot be read in place.
const int16_t* valuesInPlace(const DicomImage& image) {
    // On a big-endian host the bytes are not native int16_t values, so the slice is always copied.
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    const uint8_t* p = image.pixels.data();
    // A buffer at an odd address cannot be read as int16_t, so that slice forces the copying path.
    return reinterpret_cast<uintptr_t>(p) % alignof(int16_t) == 0 ? reinterpret_cast<const int16_t*>(p)
                                                                  : nullptr;
}

void fillVoxels(Volume& volume, const Series& series, const std::vector<OrderedSlice>& slices) {
    const size_t plane = volume.planeCount();
    volume.sliceOfImage.assign(series.images.size(), -1);
    volume.voxels.assign(slices.size(), nullptr);
    bool inPlace = true;
    for (size_t z = 0; z < slices.size(); ++z) {
        const DicomImage& im = series.images[slices[z].imageIndex];
        volume.sliceOfImage[slices[z].imageIndex] = int32_t(z);
        volume.voxels[z] = valuesInPlace(im);
        // One slice that cannot be read in place is enough to copy all of them, so a volume never
        // mixes borrowed and owned slices.
        inPlace = inPlace && volume.voxels[z];
    }
    if (inPlace) return;
    std::vector<int16_t> values(plane * slices.size());
    for (size_t z = 0; z < slices.size(); ++z) {
        const DicomImage& im = series.images[slices[z].imageIndex];
        for (size_t i = 0; i < plane; ++i) values[plane * z + i] = storedSample(im, i);
    }
    // The caller has already set the sizes, so values.size() equals voxelCount(). setOwnedVoxels
    // then replaces the null pointers with pointers into the copy.
    setOwnedVoxels(volume, std::move(values));
}

} // namespace

bool buildVolume(Volume& volume, Mask& mask, MprView& view, const Series& series, float windowCenter,
                 float windowWidth, std::string& message) {
    message = checkSliceEligibility(series);
    if (!message.empty()) return false;
    const std::vector<OrderedSlice> slices = orderSlices(series);
    // Keys lie along the slice normal: first and last keys closer than 0.001 mean the slices sit
    // on one plane.
    if (std::fabs(slices.back().key - slices.front().key) < kMinExtent) {
        message = tableText(kMsgNoGeometry);
        return false;
    }
    const DicomImage& first = series.images.front();
    const DicomImage& slice0 = series.images[slices.front().imageIndex];
    // Checked before anything changes, so a short slice costs only the old voxels.
    if (!slicesComplete(series, size_t(first.columns) * first.rows * 2)) {
        releaseVoxels(volume);
        message = tableText(kMsgShortPixels);
        return false;
    }
    volume.sizeX = int32_t(first.columns);
    volume.sizeY = int32_t(first.rows);
    volume.sizeZ = int32_t(slices.size());
    // Released only after the sizes change and before filling, so the old owned copy is freed
    // before the new one is made.
    releaseVoxels(volume);
    fillVoxels(volume, series, slices);
    // Rescale and pixel spacing come from the first slice in spatial order, while the flips and
    // the series UID come from the series' first image.
    volume.rescaleSlope = slice0.rescaleSlope;
    volume.rescaleIntercept = slice0.rescaleIntercept;
    volume.spacingX = slice0.pixelSpacingX > 0 ? slice0.pixelSpacingX : 1.0f;
    volume.spacingY = slice0.pixelSpacingY > 0 ? slice0.pixelSpacingY : 1.0f;
    volume.spacingZ = float(averageSliceSpacing(slices));
    volume.flipY = first.columnCosineY < 0;
    volume.flipZ = first.sliceNormal[2] < 0;
    volume.seriesUid = first.seriesUid;
    // One counter serves the whole process, so ids also differ between volumes; the first build
    // gets 1.
    static std::atomic<uint64_t> builds{0};
    volume.buildId = ++builds;

    view.cursor[0] = volume.sizeX / 2;
    view.cursor[1] = volume.sizeY / 2;
    view.cursor[2] = volume.sizeZ / 2;
    view.windowCenter = windowCenter;
    view.windowWidth = windowWidth;
    // Done last so the mask binds to the final sizes.
    bindMaskToVolume(mask, volume);
    return true;
}

bool ensureVolumeForSeries(Volume& volume, Mask& mask, MprView& view, const Series& series,
                           float windowCenter, float windowWidth) {
    if (!series.images.empty()) {
        const DicomImage& first = series.images.front();
        // Only the dimensions and the series UID are compared, not the pixel contents.
        if (volume.hasVoxels() && volume.sizeX == int64_t(first.columns) &&
            volume.sizeY == int64_t(first.rows) && volume.sizeZ == int64_t(series.images.size()) &&
            volume.seriesUid == first.seriesUid)
            return true;
    }
    std::string message;
    return buildVolume(volume, mask, view, series, windowCenter, windowWidth, message);
}

} // namespace vel
