/*
 * Builds the down-sampled Hounsfield grid in two steps. planCellVolume reads the series on its own
 * thread and records the grid sizes and spacing, plus, for every cell column, row and slice, which
 * source pixel or image to take. fillCellVolume then reads only those tables and the borrowed
 * pixel bytes, filling the cell slices in parallel. buildCellVolume runs both steps in sequence,
 * without cancellation.
 */
#include "volume/cell_volume.h"

#include "dicom/byte_order.h"
#include "dicom/modality_value.h"
#include "volume/hu_int16.h"
#include "volume/parallel_rows.h"
#include "volume/slice_geometry.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr double kMinExtent = 0.001;

int16_t toHu(int16_t stored, const CellSource::Slice& slice) {
    // Each stored value is rescaled with its own slice's slope and intercept, then clamped into
    // the int16 range.
    return saturateToInt16(modalityValue(float(stored), slice.slope, slice.intercept));
}

void fillSlice(const CellSource& src, int32_t k, int16_t* out) {
    const CellSource::Slice& slice = src.slices[size_t(k)];
    // Writes sizeX times sizeY values in row-major order, reading each source pixel as two
    // little-endian bytes at twice its pixel offset.
    for (size_t rowStart : src.rowStart)
        for (size_t col : src.columnOf)
            *out++ = toHu(int16_t(getU16le(slice.pixels + (rowStart + col) * 2)), slice);
}

} // namespace

std::optional<CellSource> planCellVolume(const Series& series) {
    if (!checkSliceEligibility(series).empty()) return std::nullopt;
    const DicomImage& first = series.images.front();
    if (std::fabs(sliceKey(series.images.back(), first) - sliceKey(first, first)) < kMinExtent)
        return std::nullopt;
    const size_t sliceBytes = size_t(first.columns) * first.rows * 2;
    for (const DicomImage& im : series.images)
        if (im.pixels.size() < sliceBytes) return std::nullopt;

    const std::vector<OrderedSlice> slices = orderSlices(series);
    const int32_t n = int32_t(slices.size());
    const int32_t cols = int32_t(first.columns), rows = int32_t(first.rows);
    // Example: 512 by 512 pixels with 300 slices gives s = 256/512 = 0.5. The grid becomes 256 by
    // 256 by 150, and each spacing doubles. A series under 256 on every side keeps s = 1.
    const float s = std::min(1.0f, float(kCellMaxSide) / float(std::max({cols, rows, n})));
    CellSource src;
    CellVolume& cell = src.shape;
    cell.sizeX = std::max(1, int32_t(float(cols) * s));
    cell.sizeY = std::max(1, int32_t(float(rows) * s));
    cell.sizeZ = std::max(1, int32_t(float(n) * s));
    cell.spacingX = first.pixelSpacingX / s;
    cell.spacingY = first.pixelSpacingY / s;
    // The step is averaged over the ordered key range. The max keeps a count of 1 from dividing by
    // zero, and the spacing never drops below 0.001 before scaling.
    const double step = (slices.back().key - slices.front().key) / double(std::max(n - 1, 1));
    cell.spacingZ = float(std::max(kMinExtent, step)) / s;

    for (int32_t i = 0; i < cell.sizeX; ++i)
        src.columnOf.push_back(size_t(std::min(cols - 1, int32_t(float(i) / s))));
    for (int32_t j = 0; j < cell.sizeY; ++j)
        src.rowStart.push_back(size_t(std::min(rows - 1, int32_t(float(j) / s))) * size_t(cols));
    for (int32_t k = 0; k < cell.sizeZ; ++k) {
        const DicomImage& im =
            series.images[slices[size_t(std::min(n - 1, int32_t(float(k) / s)))].imageIndex];
        src.slices.push_back({im.pixels.data(), im.rescaleSlope, im.rescaleIntercept});
    }
    return src;
}

std::optional<CellVolume> fillCellVolume(const CellSource& src, const std::atomic<bool>* cancel) {
    CellVolume cell = src.shape;
    const size_t sliceVoxels = size_t(cell.sizeX) * size_t(cell.sizeY);
    cell.voxels.resize(sliceVoxels * size_t(cell.sizeZ));
    // Each task writes only its own slice of voxels, so the parallel tasks never write the same
    // element.
    forEachRowParallel(cell.sizeZ, [&](int k) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return;
        fillSlice(src, k, cell.voxels.data() + sliceVoxels * size_t(k));
    });
    // Checked again after every slice has run, because skipped slices are left zero and must not
    // be returned as a grid.
    if (cancel && cancel->load()) return std::nullopt;
    return cell;
}

std::optional<CellVolume> buildCellVolume(const Series& series) {
    const std::optional<CellSource> src = planCellVolume(series);
    if (!src) return std::nullopt;
    return fillCellVolume(*src);
}

} // namespace vel
