#pragma once
// Grouping parsed images into series, and reordering the series list by the user's sort key.

#include "dicom/dicom_image.h"
#include "dicom/series.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

enum class SeriesSortKey { InstanceNumber, SpatialPosition, AcquisitionTime, FileName };

// Process-wide, not persisted; the sort commands change it and then call resortSeries.
struct SeriesSortSettings {
    SeriesSortKey key = SeriesSortKey::InstanceNumber;
    bool ascending = true;
};

// Groups `images` (given in item order) into series: by byte-identical seriesUid in order of first
// occurrence, named after the first image's Series Description or, without one, `unnamedFormat`
// (UTF-8, one %d: the series' number from 1) in the interface language, images ordered by
// (instanceNumber, positionKey). What the viewer does with the list is its own affair.
SeriesList assembleSeries(std::vector<DicomImage> images, const char* unnamedFormat);

// Reorders `list` by the settings' key, taken from each series' first image, with a stable sort.
// Returns the new order (newOrder[newIndex] = oldIndex); empty, and nothing changed, with fewer
// than 2 series.
std::vector<int32_t> resortSeries(SeriesList& list, const SeriesSortSettings& settings);

// Index of the series with the most images, the first among equals; -1 for an empty list.
int32_t largestSeries(const SeriesList& list);

// An index rewritten through an old-to-new mapping; indices outside the mapping stay unchanged.
inline int32_t remapSeriesIndex(int32_t index, const std::vector<int32_t>& oldToNew) {
    return index >= 0 && size_t(index) < oldToNew.size() ? oldToNew[size_t(index)] : index;
}

} // namespace vel
