#pragma once
// What the derived-series computations (subtraction, fusion) return, and the pixel value they read.

#include "dicom/dicom_image.h"
#include "dicom/modality_value.h"
#include "dicom/series.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vel {

enum class DerivedStatus {
    Ok,
    NeedFrames,     // subtraction: fewer than two images
    NeedTwoSeries,  // fusion: a series missing or the same one twice
    DifferentSizes, // fusion: no pair of images could be matched
    Colour,         // a colour series: the computations read one grey value per pixel
};

struct DerivedImages {
    DerivedStatus status = DerivedStatus::Ok;
    std::vector<DicomImage> images;
};

inline constexpr std::string_view kDsaPrefix = "DSA \xC2\xB7 ";
inline constexpr std::string_view kFusionPrefix = "Fusion \xC2\xB7 ";

// Modality value of pixel j of a greyscale image.
inline float pixelValue(const DicomImage& img, size_t j) {
    return modalityValue(float(storedValue(img, j)), img);
}

bool isColourSeries(const Series& series);

// Runs body(i) for every i below count, spread over the machine's cores; each i runs once.
void forEachIndex(size_t count, const std::function<void(size_t)>& body);

} // namespace vel
