#pragma once
// How a point in a main-window pane reaches a voxel of the editing volume: directly on the
// volume's own acquired images, through the cell grid on its coronal and sagittal reformats.

#include "dicom/series.h"
#include "volume/mask.h"
#include "volume/volume.h"

#include <cstdint>
#include <optional>

namespace vel {

struct PaneVoxel {
    int32_t x = 0, y = 0, z = 0;
    int32_t radius = 1; // brush radius in volume voxels
};

// The voxel under image pixel (px, py) of image `imageIndex` of series `seriesIndex`, with the brush
// radius scaled to the volume. Nothing when the mask is not bound, the series is neither the
// volume's series nor one of its reformats, or the point falls outside the volume.
std::optional<PaneVoxel> paneVoxel(const Volume& volume, const Mask& mask, const SeriesList& list,
                                   size_t seriesIndex, size_t imageIndex, float px, float py,
                                   int32_t brushRadius);

} // namespace vel
