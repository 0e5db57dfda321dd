#pragma once
// One entry of the series list; its index in the list is the series number used everywhere.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

struct Series {
    std::vector<DicomImage> images;  // ascending instanceNumber, ties by positionKey
    std::string name;                // UTF-8
    bool reformatted = false;        // computed from another series' volume
    int32_t gridX = 0, gridY = 0, gridZ = 0;  // reduced grid of the automatic reformats
    int32_t sourceIndex = -1;        // series a derived series was computed from
};

using SeriesList = std::vector<Series>;

} // namespace vel
