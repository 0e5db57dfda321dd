#pragma once
// The three steps every volume builder shares: which series qualify, how their images are
// ordered along the slice normal, and the average distance between slices.

#include "dicom/byte_order.h"
#include "dicom/series.h"

#include <string>
#include <vector>

namespace vel {

// Text keys of the reasons a series does not qualify.
inline constexpr const char* kMsgTooFewSlices = "mprFewSlices";
inline constexpr const char* kMsgSliceMismatch = "mprSliceMismatch";

// Empty when the series qualifies (two or more 16-bit greyscale images of one size), else the
// message saying why not.
std::string checkSliceEligibility(const Series& series);

// Position of an image along the normal of the series' first image, in mm.
double sliceKey(const DicomImage& image, const DicomImage& first);

struct OrderedSlice {
    size_t imageIndex = 0; // index in the series
    double key = 0;        // position along the first image's normal
};

// The images sorted by their position along the first image's normal, ascending.
std::vector<OrderedSlice> orderSlices(const Series& series);

// (last key - first key) / (n - 1): an average that places every slice at an even step.
double averageSliceSpacing(const std::vector<OrderedSlice>& slices);

// The stored value of one pixel as signed 16-bit little endian.
inline int16_t storedSample(const DicomImage& image, size_t pixel) {
    return int16_t(getU16le(image.pixels.data() + pixel * 2));
}

} // namespace vel
