#include "analysis/dsa.h"

#include "analysis/region_statistics.h"

#include <algorithm>

namespace vel {

namespace {

constexpr float kDsaWindowWidth = 400.0f;

DicomImage subtracted(const DicomImage& image, const DicomImage& first, bool subtract) {
    DicomImage out = image;
    const size_t count = size_t(image.rows) * image.columns;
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
    if (!subtract || !sameSize || !hasGreyPixels(image) || !hasGreyPixels(first)) return out;
    uint8_t* dst = out.pixels.data();
    for (size_t j = 0; j < count; ++j) {
        const float d = std::clamp(pixelValue(image, j) - pixelValue(first, j), -32768.0f, 32767.0f);
        const auto v = uint16_t(int16_t(d)); // truncated toward zero
        dst[2 * j] = uint8_t(v);
        dst[2 * j + 1] = uint8_t(v >> 8);
    }
    return out;
}

} // namespace

DerivedImages makeDsaImages(const Series& source) {
    if (source.images.size() < 2) return {DerivedStatus::NeedFrames, {}};
    if (isColourSeries(source)) return {DerivedStatus::Colour, {}};
    DerivedImages result;
    result.images.resize(source.images.size());
    const DicomImage& first = source.images.front();
    forEachIndex(source.images.size(),
                 [&](size_t i) { result.images[i] = subtracted(source.images[i], first, i > 0); });
    return result;
}

} // namespace vel
