#pragma once
// The full-resolution Hounsfield grid the isosurface is extracted from: from a series for the
// threshold export, or from the mask (1 inside, 0 outside) for the region export.

#include "dicom/series.h"
#include "volume/grid_index.h"
#include "volume/mask.h"
#include "volume/volume.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vel {

struct StlGrid {
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    float sx = 1.0f, sy = 1.0f, sz = 1.0f; // spacing, mm
    std::vector<int16_t> values;           // (x, y, z) at index(x, y, z)

    size_t index(int32_t x, int32_t y, int32_t z) const {
        return gridIndex(size_t(x), size_t(y), size_t(z), size_t(sizeX), size_t(sizeY));
    }
    int16_t at(int32_t x, int32_t y, int32_t z) const { return values[index(x, y, z)]; }
};

// Nothing when the series is not a 16-bit greyscale stack of one slice size or a slice is short.
std::optional<StlGrid> buildStlGrid(const Series& series);

// The bound, non-empty mask with the volume's spacing; nothing when any side is below 2.
std::optional<StlGrid> buildRegionStlGrid(const Mask& mask, const Volume& volume);

} // namespace vel
