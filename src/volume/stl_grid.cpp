/*
 * Builds the marching-cubes input grid. buildStlGrid converts each pixel of a qualifying series to
 * a rounded modality value and stacks the slices in their order along the normal.
 * buildRegionStlGrid turns a mask into ones and zeros. Wherever usableSpacing is applied, a
 * spacing at or below 0.01 falls back to 1.
 */
#include "volume/stl_grid.h"

#include "dicom/modality_value.h"
#include "volume/hu_int16.h"
#include "volume/slice_geometry.h"

#include <cmath>

namespace vel {
namespace {

constexpr float kMinSpacing = 0.01f;

int16_t roundedHu(const DicomImage& im, size_t pixel) {
    const uint16_t raw = getU16le(im.pixels.data() + pixel * 2);
    const float hu = modalityValue(im.pixelSigned ? float(int16_t(raw)) : float(raw), im);
    // Rounded, then saturated into int16, so out-of-range values clamp instead of wrapping.
    return saturateToInt16(std::round(hu));
}

float usableSpacing(float s) { return s > kMinSpacing ? s : 1.0f; }

} // namespace

std::optional<StlGrid> buildStlGrid(const Series& series) {
    if (!checkSliceEligibility(series).empty()) return std::nullopt;
    const DicomImage& first = series.images.front();
    const size_t plane = size_t(first.columns) * first.rows;
    for (const DicomImage& im : series.images)
        if (im.pixels.size() < plane * 2) return std::nullopt;
    const std::vector<OrderedSlice> slices = orderSlices(series);
    StlGrid g;
    g.sizeX = int32_t(first.columns);
    g.sizeY = int32_t(first.rows);
    g.sizeZ = int32_t(slices.size());
    g.sx = first.pixelSpacingX;
    g.sy = first.pixelSpacingY;
    g.sz = float(averageSliceSpacing(slices));
    // The negated test also catches NaN. In that case the lowest slice's thickness is used, or 1
    // when that is unusable too.
    if (!(g.sz > kMinSpacing)) g.sz = usableSpacing(series.images[slices.front().imageIndex].sliceThickness);
    g.values.resize(plane * slices.size());
    int16_t* out = g.values.data();
    for (const OrderedSlice& s : slices) {
        const DicomImage& im = series.images[s.imageIndex];
        for (size_t i = 0; i < plane; ++i) *out++ = roundedHu(im, i);
    }
    return g;
}

std::optional<StlGrid> buildRegionStlGrid(const Mask& mask, const Volume& volume) {
    if (!maskIsBound(mask, volume) || mask.count == 0) return std::nullopt;
    if (mask.sizeX < 2 || mask.sizeY < 2 || mask.sizeZ < 2) return std::nullopt;
    StlGrid g;
    g.sizeX = mask.sizeX;
    g.sizeY = mask.sizeY;
    g.sizeZ = mask.sizeZ;
    g.sx = usableSpacing(volume.spacingX);
    g.sy = usableSpacing(volume.spacingY);
    g.sz = usableSpacing(volume.spacingZ);
    g.values.resize(mask.bytes.size());
    // Any nonzero mask byte counts as inside.
    for (size_t i = 0; i < mask.bytes.size(); ++i) g.values[i] = mask.bytes[i] != 0 ? 1 : 0;
    return g;
}

} // namespace vel
