#include "volume/cell_volume.h"

#include "dicom/modality_value.h"
#include "volume/slice_geometry.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr double kMinExtent = 0.001;

int16_t toHu(int16_t stored, const DicomImage& im) {
    const float hu = modalityValue(float(stored), im);
    if (!(hu > -32768.0f)) return -32768;
    if (hu > 32767.0f) return 32767;
    return int16_t(hu);
}

} // namespace

std::optional<CellVolume> buildCellVolume(const Series& series) {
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
    const float s = std::min(1.0f, float(kCellMaxSide) / float(std::max({cols, rows, n})));
    CellVolume cell;
    cell.sizeX = std::max(1, int32_t(float(cols) * s));
    cell.sizeY = std::max(1, int32_t(float(rows) * s));
    cell.sizeZ = std::max(1, int32_t(float(n) * s));
    cell.spacingX = first.pixelSpacingX / s;
    cell.spacingY = first.pixelSpacingY / s;
    const double step = (slices.back().key - slices.front().key) / double(std::max(n - 1, 1));
    cell.spacingZ = float(std::max(kMinExtent, step)) / s;

    std::vector<size_t> sourceColumn(size_t(cell.sizeX));
    for (int32_t i = 0; i < cell.sizeX; ++i)
        sourceColumn[size_t(i)] = size_t(std::min(cols - 1, int32_t(float(i) / s)));
    cell.voxels.resize(size_t(cell.sizeX) * cell.sizeY * cell.sizeZ);
    int16_t* out = cell.voxels.data();
    for (int32_t k = 0; k < cell.sizeZ; ++k) {
        const int32_t z = std::min(n - 1, int32_t(float(k) / s));
        const DicomImage& im = series.images[slices[size_t(z)].imageIndex];
        for (int32_t j = 0; j < cell.sizeY; ++j) {
            const size_t rowStart = size_t(std::min(rows - 1, int32_t(float(j) / s))) * size_t(cols);
            for (size_t col : sourceColumn) *out++ = toHu(storedSample(im, rowStart + col), im);
        }
    }
    return cell;
}

} // namespace vel
