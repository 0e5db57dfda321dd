/*
 * Checks whether a series can become a volume and gathers what the build needs: slice pointers in
 * spatial order with their rescale, the grid's dimensions and spacings, and the size of the
 * resampled grid.
 */
#include "volume/slice_geometry.h"
#include "volume/vr_volume.h"

#include <algorithm>

namespace vel {

void vrGridSize(int32_t columns, int32_t rows, int32_t slices, int32_t out[3]) {
    const int32_t longest = std::max({columns, rows, slices});
    const int32_t sizes[3] = {columns, rows, slices};
    // Each axis is scaled by kVrMaxSide / longest only when longest exceeds it, truncated and
    // never below 1, so the longest axis lands exactly on kVrMaxSide.
    for (int a = 0; a < 3; ++a)
        out[a] = int32_t(std::max<int64_t>(1, longest > kVrMaxSide ? int64_t(sizes[a]) * kVrMaxSide / longest
                                                                   : int64_t(sizes[a])));
}

std::optional<VrBuildPlan> planVrVolume(const Series& series) {
    if (!checkSliceEligibility(series).empty()) return std::nullopt;
    const std::vector<OrderedSlice> order = orderSlices(series);
    const DicomImage& firstOrdered = series.images[order.front().imageIndex];
    double spacing = averageSliceSpacing(order);
    // An average of zero or NaN falls back to the first ordered image's thickness.
    if (!(spacing > 0)) spacing = firstOrdered.sliceThickness;
    // Without a slice distance the volume has no depth: refused rather than drawn flat.
    if (!(spacing > 0)) return std::nullopt;

    VrBuildPlan plan;
    plan.columns = int32_t(series.images.front().columns);
    plan.rows = int32_t(series.images.front().rows);
    plan.longest = std::max({plan.columns, plan.rows, int32_t(order.size())});
    const size_t sliceBytes = size_t(plan.columns) * size_t(plan.rows) * 2;
    for (const OrderedSlice& s : order) {
        const DicomImage& im = series.images[s.imageIndex];
        // Every slice must hold columns x rows 16-bit samples; the plan keeps raw pointers into
        // these buffers, so the series must outlive it.
        if (im.pixels.size() < sliceBytes) return std::nullopt;
        plan.slices.push_back({im.pixels.data(), im.rescaleSlope, im.rescaleIntercept});
    }
    const DicomImage& first = series.images.front();
    plan.spacingX = first.pixelSpacingX;
    plan.spacingY = first.pixelSpacingY;
    std::copy(first.sliceNormal, first.sliceNormal + 3, plan.sliceNormal);
    plan.firstKey = order.front().key;
    plan.sliceSpacing = spacing;
    return plan;
}

} // namespace vel
