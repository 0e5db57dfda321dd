#pragma once
// One entry of the series list; its index in the list is the series number the panes and the user
// see, its id what follows the series through re-sorting (thumbnails, textures, measurements,
// the reformats' link to their source).

#include "dicom/dicom_image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

struct Series {
    std::vector<DicomImage> images;          // ascending instanceNumber, ties by positionKey
    std::string name;                        // UTF-8
    bool reformatted = false;                // computed from another series' volume
    int32_t gridX = 0, gridY = 0, gridZ = 0; // reduced grid of the automatic reformats
    uint32_t id = 0;                         // stable while the series is loaded; 0 until the viewer lists it
    uint32_t sourceId = 0;                   // id of the series a derived series was computed from; 0 none
};

using SeriesList = std::vector<Series>;

// The index of the series with this id; -1 when none has it.
inline int32_t seriesIndexOf(const SeriesList& list, uint32_t id) {
    if (id == 0) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return int32_t(i);
    return -1;
}

// An id no series of the list has.
inline uint32_t unusedSeriesId(const SeriesList& list) {
    uint32_t id = 0;
    for (const Series& s : list) id = std::max(id, s.id);
    return id + 1;
}

} // namespace vel
