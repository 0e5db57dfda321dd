/*
 * Builds subtraction images. The first image's modality values are read once into a float buffer.
 * Then each image is rebuilt in parallel as a signed 16-bit little-endian grey image holding its
 * own modality values minus that buffer.
 */
#include "analysis/dsa.h"

#include "analysis/pixel_rows.h"
#include "analysis/region_statistics.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

constexpr float kDsaWindowWidth = 400.0f;

// `firstValues`: the modality values of the first image, read once for all the others.
DicomImage subtracted(const DicomImage& image, const DicomImage& first,
                      const std::vector<float>* firstValues) {
    DicomImage out = image;
    const size_t count = size_t(image.rows) * image.columns;
    // Two bytes per pixel, all zero, so an image that is skipped below stays zero.
    out.pixels.assign(count * 2, 0);
    out.bitsAllocated = out.bitsStored = 16;
    out.highBit = 15;
    out.samplesPerPixel = 1;
    out.pixelSigned = true;
    out.rescaleSlope = 1.0f;
    out.rescaleIntercept = 0.0f;
    out.windowCenter = 0.0f;
    out.windowWidth = kDsaWindowWidth;
    const bool sameSize = image.rows == first.rows && image.columns == first.columns;
    // Image 0 (no buffer passed), a size mismatch or a short pixel buffer returns the zero image,
    // which already has the 16-bit format and the 0/400 window.
    if (!firstValues || !sameSize || !hasGreyPixels(image) || !hasGreyPixels(first)) return out;
    uint8_t* dst = out.pixels.data();
    const float* f = firstValues->data();
    const float slope = image.rescaleSlope, intercept = image.rescaleIntercept;
    forEachStored(image, 0, count, [&](size_t j, int32_t stored) {
        const float d =
            std::clamp(modalityValue(float(stored), slope, intercept) - f[j], -32768.0f, 32767.0f);
        // Example: a difference of −3.7 becomes int16 −3, stored as 0xFFFD with the low byte 0xFD
        // first.
        const auto v = uint16_t(int16_t(d)); // truncated toward zero
        dst[2 * j] = uint8_t(v);
        dst[2 * j + 1] = uint8_t(v >> 8);
    });
    return out;
}

} // namespace

DerivedImages makeDsaImages(const Series& source) {
    if (source.images.size() < 2) return {DerivedStatus::NeedFrames, {}};
    if (isColourSeries(source)) return {DerivedStatus::Colour, {}};
    DerivedImages result;
    result.images.resize(source.images.size());
    const DicomImage& first = source.images.front();
    std::vector<float> firstValues;
    if (hasGreyPixels(first)) {
        firstValues.resize(size_t(first.rows) * first.columns);
        modalityRow(first, 0, firstValues.size(), firstValues.data());
    }
    forEachIndex(source.images.size(), [&](size_t i) {
        // Each task writes only its own slot of the presized vector, so the tasks need no lock.
        result.images[i] = subtracted(source.images[i], first, i > 0 ? &firstValues : nullptr);
    });
    return result;
}

} // namespace vel
