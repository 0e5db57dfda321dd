/*
 * Decides whether a series can form a volume, orders its images by position along the first
 * image's normal, and derives the mean slice step from that order.
 */
#include "volume/slice_geometry.h"

#include "volume/table_text.h"

#include <algorithm>

namespace vel {

std::string checkSliceEligibility(const Series& series) {
    if (series.images.size() < 2) return tableText(kMsgTooFewSlices);
    const DicomImage& first = series.images.front();
    for (const DicomImage& im : series.images) {
        if (im.rows != first.rows || im.columns != first.columns || im.isColor || im.bitsAllocated != 16)
            return tableText(kMsgSliceMismatch);
    }
    // Checked after the loop: every image matches the first, so a zero size here means all images
    // are empty.
    if (first.rows == 0 || first.columns == 0) return tableText(kMsgSliceMismatch);
    return {};
}

double sliceKey(const DicomImage& image, const DicomImage& first) {
    double d = 0;
    // This is the dot product of position and normal: normal (0, 0, -1) and position z -120.5 give
    // key 120.5.
    for (int a = 0; a < 3; ++a) d += double(image.imagePosition[a]) * double(first.sliceNormal[a]);
    return d;
}

std::vector<OrderedSlice> orderSlices(const Series& series) {
    std::vector<OrderedSlice> slices;
    if (series.images.empty()) return slices;
    const DicomImage& first = series.images.front();
    slices.reserve(series.images.size());
    for (size_t i = 0; i < series.images.size(); ++i)
        slices.push_back({i, sliceKey(series.images[i], first)});
    std::stable_sort(slices.begin(), slices.end(),
                     [](const OrderedSlice& a, const OrderedSlice& b) { return a.key < b.key; });
    return slices;
}

double averageSliceSpacing(const std::vector<OrderedSlice>& slices) {
    if (slices.size() < 2) return 0;
    // Keys 0, 1.25 and 2.5 give 1.25; a single slice, or keys that all coincide, give 0.
    return (slices.back().key - slices.front().key) / double(slices.size() - 1);
}

} // namespace vel
