/*
 * Maps a point on a main-window image to a voxel of the editing volume. paneVoxel checks that the
 * mask is bound and the indices are valid, then dispatches on whether the series is reformatted.
 * For acquired images, pixel column and row are voxel x and y, and the image index gives z through
 * sliceOfImage. Reformat images, recognised by the volume's series UID plus "-COR" or "-SAG", map
 * through the reformat's cell grid, and the brush radius is scaled by the mean cells-to-voxels
 * ratio.
 */
#include "volume/pane_voxel.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

bool inside(const Volume& v, int64_t x, int64_t y, int64_t z) {
    return x >= 0 && y >= 0 && z >= 0 && x < v.sizeX && y < v.sizeY && z < v.sizeZ;
}

std::optional<PaneVoxel> acquiredVoxel(const Volume& v, const DicomImage& im, size_t imageIndex, float px,
                                       float py, int32_t brushRadius) {
    // Same series and the same column and row counts, so pixel coordinates are voxel x and y.
    if (im.seriesUid != v.seriesUid || int64_t(im.columns) != v.sizeX || int64_t(im.rows) != v.sizeY)
        return {};
    // Non-finite values are rejected before conversion to int64.
    if (!std::isfinite(px) || !std::isfinite(py)) return {};
    // Truncation goes toward zero: px -0.5 lands on voxel 0.
    const int64_t x = int64_t(std::trunc(px)), y = int64_t(std::trunc(py));
    const int64_t z = sliceOfImage(v, int64_t(imageIndex));
    if (!inside(v, x, y, z)) return {};
    return PaneVoxel{int32_t(x), int32_t(y), int32_t(z), brushRadius};
}

std::optional<PaneVoxel> reformatVoxel(const Volume& v, const SeriesList& list, const Series& reformat,
                                       size_t k, float px, float py, int32_t brushRadius) {
    const DicomImage& im = reformat.images[k];
    const bool coronal = im.seriesUid == v.seriesUid + "-COR";
    if (!coronal && im.seriesUid != v.seriesUid + "-SAG") return {};
    const int32_t sourceIndex = seriesIndexOf(list, reformat.sourceId);
    if (sourceIndex < 0) return {};
    const Series& source = list[size_t(sourceIndex)];
    if (source.images.empty()) return {};
    const DicomImage& src = source.images.front();
    if (src.seriesUid != v.seriesUid || int64_t(src.columns) != v.sizeX || int64_t(src.rows) != v.sizeY)
        return {};
    if (im.columns == 0 || im.rows == 0 || !std::isfinite(px) || !std::isfinite(py)) return {};

    const int64_t cx = reformat.gridX, cy = reformat.gridY, cz = reformat.gridZ;
    // Voxels per grid cell on each axis, with a grid of 0 treated as 1; e.g. sizeX 512 and gridX
    // 256 gives 2. z uses the source image count rather than sizeZ.
    const float lx = float(v.sizeX) / float(std::max<int64_t>(cx, 1));
    const float ly = float(v.sizeY) / float(std::max<int64_t>(cy, 1));
    const float lz = float(source.images.size()) / float(std::max<int64_t>(cz, 1));
    // Bounded before the integer cast, then clamped to a valid column.
    const int64_t c = std::clamp<int64_t>(int64_t(std::clamp(px, -1.0f, 1e9f)), 0, int64_t(im.columns) - 1);
    const int64_t r = std::clamp<int64_t>(int64_t(std::clamp(py, -1.0f, 1e9f)), 0, int64_t(im.rows) - 1);
    // Coronal: the column is x and the image index k is y. Sagittal: k is x and the column is y,
    // flipped when the column cosine's y is negative.
    const int64_t xc = coronal ? c : int64_t(k);
    const int64_t yc = coronal ? int64_t(k) : (src.columnCosineY < 0 ? cy - 1 - c : c);
    // Rows are flipped into z unless the slice normal's z is negative.
    const int64_t zc = src.sliceNormal[2] < 0 ? r : cz - 1 - r;
    // Cell to voxel, truncated and capped at the last voxel; e.g. xc 100 with lx 2 gives 200.
    const int64_t x = std::min(int64_t(std::trunc(float(xc) * lx)), int64_t(v.sizeX) - 1);
    const int64_t y = std::min(int64_t(std::trunc(float(yc) * ly)), int64_t(v.sizeY) - 1);
    const int64_t z = std::min(int64_t(std::trunc(float(zc) * lz)), int64_t(v.sizeZ) - 1);
    if (!inside(v, x, y, z)) return {};
    // E.g. brush 3 with ratios 2, 2 and 1 gives 3 × 5/3 + 0.5 → 5; the minimum is 1.
    const int32_t radius = std::max(1, int32_t(float(brushRadius) * (ly + lx + lz) / 3.0f + 0.5f));
    return PaneVoxel{int32_t(x), int32_t(y), int32_t(z), radius};
}

} // namespace

std::optional<PaneVoxel> paneVoxel(const Volume& volume, const Mask& mask, const SeriesList& list,
                                   size_t seriesIndex, size_t imageIndex, float px, float py,
                                   int32_t brushRadius) {
    if (!maskIsBound(mask, volume) || seriesIndex >= list.size()) return {};
    const Series& series = list[seriesIndex];
    if (imageIndex >= series.images.size()) return {};
    if (series.reformatted) return reformatVoxel(volume, list, series, imageIndex, px, py, brushRadius);
    return acquiredVoxel(volume, series.images[imageIndex], imageIndex, px, py, brushRadius);
}

} // namespace vel
