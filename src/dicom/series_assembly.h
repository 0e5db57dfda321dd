#pragma once
// Grouping parsed images into series, and reordering the series list by the user's sort key.
// The viewer owns the series list and everything that mirrors it (textures, thumbnails, panes); it passes
// the list by reference and reaches its own state through the hooks. User-interface thread only.

#include "dicom/dicom_image.h"
#include "dicom/series.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vel {

enum class SeriesSortKey { InstanceNumber, SpatialPosition, AcquisitionTime, FileName };

// Process-wide, not persisted; the sort commands change it and then call resortSeries.
struct SeriesSortSettings {
    SeriesSortKey key = SeriesSortKey::InstanceNumber;
    bool ascending = true;
};

// What assembly and sorting need from the viewer. Every member may be left empty.
struct SeriesHooks {
    // Before the old list is dropped: turn on the hide-patient-data flag of the overlays.
    std::function<void()> hidePatientData;
    // Before the old list is dropped: release the old series' textures, views and thumbnails.
    std::function<void()> releaseDisplayResources;
    // The new list is in place: size the display-resource list to it and create one texture and thumbnail
    // per image, in list and image order (an image that fails keeps an empty entry).
    std::function<void(const SeriesList& list)> createDisplayResources;
    // Current series and image become 0; window/level reset from the first image of the first series.
    std::function<void(const SeriesList& list)> resetCurrent;
    // Loaded images and series counted (before any derived series is appended). loadFiles writes the
    // "loadFiles: готово" log line itself; this hook need not log.
    std::function<void(size_t images, size_t series)> assembled;
    // Put this series (the largest) into the active pane (pane 0 when the active index is out of range)
    // and reset that pane's view.
    std::function<void(int32_t series)> showInActivePane;
    // Build the automatic coronal and sagittal reformats of this series and append them to the list when
    // it forms a volume.
    std::function<void(int32_t series)> buildReformats;
    // The list was rebuilt in a new order: newOrder[newIndex] = oldIndex. Move the display resources along.
    std::function<void(const std::vector<int32_t>& newOrder)> reorderDisplayResources;
    // Rewrite every stored series index (pane series, current series, cross-reference series) through
    // oldToNew, for example with remapSeriesIndex. Series' own sourceIndex is rewritten by resortSeries.
    std::function<void(const std::vector<int32_t>& oldToNew)> remapSeriesIndices;
    // Repaint the main window and refresh the side panel.
    std::function<void()> refresh;
};

// Replaces `list` with the series formed from `images` (given in item order): grouped by byte-identical
// seriesUid in order of first occurrence, named after the first image's Series Description or
// "Серия N", images ordered by (instanceNumber, positionKey). Then runs the hooks in the order above
// and puts the largest series (the first among equals) into the active pane.
void assembleSeries(SeriesList& list, std::vector<DicomImage> images, const SeriesHooks& hooks);

// Reorders `list` by the settings' key, taken from each series' first image, with a stable sort.
// False, and nothing changed, with fewer than 2 series.
bool resortSeries(SeriesList& list, const SeriesSortSettings& settings, const SeriesHooks& hooks);

// Index of the series with the most images, the first among equals; -1 for an empty list.
int32_t largestSeries(const SeriesList& list);

// An index rewritten through an old-to-new mapping; indices outside the mapping stay unchanged.
inline int32_t remapSeriesIndex(int32_t index, const std::vector<int32_t>& oldToNew) {
    return index >= 0 && size_t(index) < oldToNew.size() ? oldToNew[size_t(index)] : index;
}

} // namespace vel
