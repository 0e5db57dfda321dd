#include "analysis/fusion.h"

#include "analysis/region_statistics.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vel {

namespace {

constexpr float kFusionWindowCenter = 127.5f, kFusionWindowWidth = 256.0f;

struct Vec3 {
    double x, y, z;
};
Vec3 vec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool hasGeometry(const Series& s) {
    return std::all_of(s.images.begin(), s.images.end(), [](const DicomImage& im) {
        return im.hasPosition && im.hasOrientation && im.pixelSpacingX > 0 && im.pixelSpacingY > 0;
    });
}

// Grey of the base pixel through the base image's window, 0 … 255.
struct BaseGrey {
    float low, width;
    bool invert;
    explicit BaseGrey(const DicomImage& b)
        : low(b.windowCenter - b.windowWidth / 2), width(std::max(1.0f, b.windowWidth)),
          invert(b.monochrome1) {}
    float operator()(float value) const {
        const float g = std::clamp((value - low) / width, 0.0f, 1.0f);
        return (invert ? 1.0f - g : g) * 255.0f;
    }
};

// Colour mixing of one pixel: h is the overlay's place in its range (0 … 1), or negative for none.
struct HotIron {
    float alpha;
    void put(uint8_t* rgba, float grey, float h) const {
        const float g = grey * (1.0f - alpha);
        const float t = std::clamp(h, 0.0f, 1.0f) * 3.0f;
        rgba[0] = uint8_t(std::min(255.0f, std::min(t, 1.0f) * 255.0f * alpha + g));
        rgba[1] = uint8_t(std::min(255.0f, std::max(t - 1.0f, 0.0f) * 255.0f * alpha + g));
        rgba[2] = uint8_t(std::min(255.0f, std::max(t - 2.0f, 0.0f) * 255.0f * alpha + g));
        rgba[3] = 255;
    }
};

DicomImage colourCopy(const DicomImage& base) {
    DicomImage out = base;
    out.pixels.assign(size_t(base.rows) * base.columns * 4, 0);
    out.bitsAllocated = out.bitsStored = 8;
    out.highBit = 7;
    out.samplesPerPixel = 4;
    out.pixelSigned = false;
    out.monochrome1 = false;
    out.isColor = true;
    out.rescaleSlope = 1.0f;
    out.rescaleIntercept = 0.0f;
    out.windowCenter = kFusionWindowCenter;
    out.windowWidth = kFusionWindowWidth;
    return out;
}

DicomImage fusedByIndex(const DicomImage& base, const DicomImage& overlay, const ValueRange& r, float range,
                        const HotIron& mix) {
    DicomImage out = colourCopy(base);
    const BaseGrey grey(base);
    const size_t count = size_t(base.rows) * base.columns;
    for (size_t j = 0; j < count; ++j)
        mix.put(out.pixels.data() + 4 * j, grey(pixelValue(base, j)),
                (pixelValue(overlay, j) - r.lo) / range);
    return out;
}

// Modality values of an overlay image, read once for the many base pixels that sample them.
std::vector<float> modalityValues(const DicomImage& o) {
    std::vector<float> out(size_t(o.rows) * o.columns);
    for (size_t j = 0; j < out.size(); ++j) out[j] = pixelValue(o, j);
    return out;
}

// Bilinear modality value of the overlay at pixel coordinates (u, v); nullopt outside the image.
std::optional<float> sampleAt(const DicomImage& o, const std::vector<float>& values, double u, double v) {
    if (!(u >= -0.5 && v >= -0.5 && u <= o.columns - 0.5 && v <= o.rows - 0.5)) return std::nullopt;
    const double cu = std::clamp(u, 0.0, double(o.columns - 1)), cv = std::clamp(v, 0.0, double(o.rows - 1));
    const auto x0 = size_t(cu), y0 = size_t(cv);
    const size_t x1 = std::min<size_t>(x0 + 1, o.columns - 1), y1 = std::min<size_t>(y0 + 1, o.rows - 1);
    const float fx = float(cu - double(x0)), fy = float(cv - double(y0));
    const auto at = [&](size_t x, size_t y) { return values[y * o.columns + x]; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

DicomImage fusedByGeometry(const DicomImage& base, const DicomImage& overlay, const ValueRange& r,
                           float range, const HotIron& mix) {
    DicomImage out = colourCopy(base);
    const BaseGrey grey(base);
    const std::vector<float> values = modalityValues(overlay);
    const Vec3 rowB = vec(base.rowCosine), colB = vec(base.columnCosine);
    const Vec3 rowO = vec(overlay.rowCosine), colO = vec(overlay.columnCosine);
    const Vec3 offset = minus(vec(base.imagePosition), vec(overlay.imagePosition));
    // Overlay pixel coordinates are linear in the base column and row.
    const double u0 = dot(offset, rowO) / overlay.pixelSpacingX,
                 v0 = dot(offset, colO) / overlay.pixelSpacingY;
    const double uc = dot(rowB, rowO) * base.pixelSpacingX / overlay.pixelSpacingX;
    const double vc = dot(rowB, colO) * base.pixelSpacingX / overlay.pixelSpacingY;
    const double ur = dot(colB, rowO) * base.pixelSpacingY / overlay.pixelSpacingX;
    const double vr = dot(colB, colO) * base.pixelSpacingY / overlay.pixelSpacingY;
    for (uint32_t row = 0; row < base.rows; ++row)
        for (uint32_t col = 0; col < base.columns; ++col) {
            const size_t j = size_t(row) * base.columns + col;
            const std::optional<float> o =
                sampleAt(overlay, values, u0 + uc * col + ur * row, v0 + vc * col + vr * row);
            mix.put(out.pixels.data() + 4 * j, grey(pixelValue(base, j)), o ? (*o - r.lo) / range : -1.0f);
        }
    return out;
}

// For each base image the overlay image nearest along the base normal, or -1 when the base image
// lies outside the overlay's slab.
std::vector<int64_t> pairsByPosition(const Series& base, const Series& overlay) {
    const Vec3 normal = vec(base.images.front().sliceNormal);
    std::vector<double> at;
    for (const DicomImage& o : overlay.images) at.push_back(dot(vec(o.imagePosition), normal));
    std::vector<double> sorted = at;
    std::sort(sorted.begin(), sorted.end());
    double step = 0;
    for (size_t i = 1; i < sorted.size(); ++i) step = std::max(step, sorted[i] - sorted[i - 1]);
    if (step <= 0) step = overlay.images.front().sliceThickness;
    const double reach = step / 2 + 1e-3;
    std::vector<int64_t> pairs;
    for (const DicomImage& b : base.images) {
        const double d = dot(vec(b.imagePosition), normal);
        int64_t best = -1;
        for (size_t k = 0; k < at.size(); ++k)
            if (std::fabs(at[k] - d) <= reach &&
                (best < 0 || std::fabs(at[k] - d) < std::fabs(at[size_t(best)] - d)))
                best = int64_t(k);
        pairs.push_back(best);
    }
    return pairs;
}

bool usable(const DicomImage& im) { return hasGreyPixels(im); }

} // namespace

ValueRange seriesValueRange(const Series& series) {
    float lo = 1e30f, hi = -1e30f;
    for (const DicomImage& im : series.images) {
        if (!hasGreyPixels(im)) continue;
        const size_t count = size_t(im.rows) * im.columns;
        for (size_t j = 0; j < count; ++j) {
            const float v = pixelValue(im, j);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return {lo, hi};
}

DerivedImages makeFusionImages(const Series& base, const Series& overlay, float opacity) {
    if (base.images.empty() || overlay.images.empty()) return {DerivedStatus::NeedTwoSeries, {}};
    if (isColourSeries(base) || isColourSeries(overlay)) return {DerivedStatus::Colour, {}};
    const ValueRange r = seriesValueRange(overlay);
    const float range = r.hi - r.lo == 0.0f ? 1.0f : r.hi - r.lo;
    const HotIron mix{opacity};
    // Pairs of (base index, overlay index) that give an image, in base order.
    std::vector<std::pair<size_t, size_t>> pairs;
    const bool geometry = hasGeometry(base) && hasGeometry(overlay);
    if (geometry) {
        const std::vector<int64_t> nearest = pairsByPosition(base, overlay);
        for (size_t i = 0; i < nearest.size(); ++i)
            if (nearest[i] >= 0) pairs.emplace_back(i, size_t(nearest[i]));
    } else {
        for (size_t i = 0; i < std::min(base.images.size(), overlay.images.size()); ++i)
            if (base.images[i].rows == overlay.images[i].rows &&
                base.images[i].columns == overlay.images[i].columns)
                pairs.emplace_back(i, i);
    }
    std::erase_if(pairs, [&](const auto& p) {
        return !usable(base.images[p.first]) || !usable(overlay.images[p.second]);
    });
    if (pairs.empty()) return {DerivedStatus::DifferentSizes, {}};
    DerivedImages result;
    result.images.resize(pairs.size());
    forEachIndex(pairs.size(), [&](size_t k) {
        const DicomImage& b = base.images[pairs[k].first];
        const DicomImage& o = overlay.images[pairs[k].second];
        result.images[k] =
            geometry ? fusedByGeometry(b, o, r, range, mix) : fusedByIndex(b, o, r, range, mix);
    });
    return result;
}

} // namespace vel
