#pragma once
// Stored pixel values and their modality values (Hounsfield units for CT): stored × slope + intercept.

#include "dicom/byte_order.h"
#include "dicom/dicom_image.h"

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace vel {

// Stored sample `index` of a one-sample-per-pixel image of 8 or 16 bits allocated; the caller has
// checked the index against the pixel buffer.
inline int32_t storedValue(const DicomImage& img, size_t index) {
    if (img.bitsAllocated == 8)
        return img.pixelSigned ? int32_t(int8_t(img.pixels[index])) : int32_t(img.pixels[index]);
    const uint16_t v = getU16le(img.pixels.data() + 2 * index);
    return img.pixelSigned ? int32_t(int16_t(v)) : int32_t(v);
}

// In the precision of the stored value given (float for pixels shown, double for statistics).
template <std::floating_point T> T modalityValue(T stored, float slope, float intercept) {
    return stored * T(slope) + T(intercept);
}

template <std::floating_point T> T modalityValue(T stored, const DicomImage& img) {
    return modalityValue(stored, img.rescaleSlope, img.rescaleIntercept);
}

} // namespace vel
