#pragma once
// Runs of pixels read with the pixel layout chosen once rather than per pixel: the same values as
// storedValue and pixelValue, for the loops that visit every pixel of many images.

#include "dicom/modality_value.h"

#include <cstddef>
#include <cstdint>

namespace vel {

// Calls f(k, stored value) for the `count` pixels from pixel `first` on.
template <typename F> void forEachStored(const DicomImage& im, size_t first, size_t count, F&& f) {
    const uint8_t* p = im.pixels.data();
    const auto run = [&](auto stored) {
        for (size_t k = 0; k < count; ++k) f(k, stored(first + k));
    };
    if (im.bitsAllocated == 8 && im.pixelSigned)
        run([p](size_t j) { return int32_t(int8_t(p[j])); });
    else if (im.bitsAllocated == 8)
        run([p](size_t j) { return int32_t(p[j]); });
    else if (im.pixelSigned)
        run([p](size_t j) { return int32_t(int16_t(getU16le(p + 2 * j))); });
    else
        run([p](size_t j) { return int32_t(getU16le(p + 2 * j)); });
}

// Modality values of `count` pixels from pixel `first` on.
inline void modalityRow(const DicomImage& im, size_t first, size_t count, float* out) {
    const float slope = im.rescaleSlope, intercept = im.rescaleIntercept;
    forEachStored(im, first, count,
                  [&](size_t k, int32_t v) { out[k] = modalityValue(float(v), slope, intercept); });
}

} // namespace vel
