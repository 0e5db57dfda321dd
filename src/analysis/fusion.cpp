#include "analysis/fusion.h"

#include "analysis/pixel_rows.h"
#include "analysis/region_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Colour mixing of one pixel: h is the overlay's place in its range (0 … 1), or negative for none;
// g the base grey (0 … 255) already weighted by 1 − alpha.
struct HotIron {
    float alpha;
    void put(uint8_t* rgba, float g, float h) const {
        const float t = std::clamp(h, 0.0f, 1.0f) * 3.0f;
        const auto channel = [&](float ramp) { return uint8_t(std::min(255.0f, ramp * 255.0f * alpha + g)); };
        // Green and blue start in the upper thirds; below them a channel is the grey alone, which
        // most pixels of an overlay with a few hot spots are.
        const uint8_t grey = uint8_t(std::min(255.0f, g));
        rgba[0] = channel(std::min(t, 1.0f));
        rgba[1] = t > 1.0f ? channel(t - 1.0f) : grey;
        rgba[2] = t > 2.0f ? channel(t - 2.0f) : grey;
        rgba[3] = 255;
    }
};

// The weighted base grey of every stored value the base image holds: its modality value through
// the image's own window (MONOCHROME1 inverted), 0 … 255, times 1 − alpha. A table over the image's
// stored range spares the division per pixel; a 512 × 512 image rarely spans more than a few
// thousand values.
class GreyTable {
  public:
    GreyTable(const DicomImage& b, float alpha) {
        const size_t count = size_t(b.rows) * b.columns;
        int32_t hi = std::numeric_limits<int32_t>::min();
        lo_ = std::numeric_limits<int32_t>::max();
        forEachStored(b, 0, count, [&](size_t, int32_t v) {
            lo_ = std::min(lo_, v);
            hi = std::max(hi, v);
        });
        const float low = b.windowCenter - b.windowWidth / 2, width = std::max(1.0f, b.windowWidth);
        for (int32_t v = lo_; v <= hi; ++v) {
            const float g = std::clamp((modalityValue(float(v), b) - low) / width, 0.0f, 1.0f);
            table_.push_back((b.monochrome1 ? 1.0f - g : g) * 255.0f * (1.0f - alpha));
        }
    }
    float operator[](int32_t stored) const { return table_[size_t(stored - lo_)]; }

  private:
    int32_t lo_;
    std::vector<float> table_;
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

// One output image, filled row by row: the base grey of a row, then the overlay's place in its
// range for each pixel from `place(row, places)` (negative where there is no overlay), then the mix.
template <typename Place>
DicomImage fusedRows(const DicomImage& base, const HotIron& mix, const Place& place) {
    DicomImage out = colourCopy(base);
    const GreyTable grey(base, mix.alpha);
    std::vector<float> greys(base.columns), places(base.columns);
    for (uint32_t row = 0; row < base.rows; ++row) {
        const size_t first = size_t(row) * base.columns;
        forEachStored(base, first, base.columns, [&](size_t k, int32_t v) { greys[k] = grey[v]; });
        place(row, places.data());
        uint8_t* dst = out.pixels.data() + 4 * first;
        for (uint32_t col = 0; col < base.columns; ++col) mix.put(dst + 4 * col, greys[col], places[col]);
    }
    return out;
}

DicomImage fusedByIndex(const DicomImage& base, const DicomImage& overlay, const ValueRange& r, float range,
                        const HotIron& mix) {
    return fusedRows(base, mix, [&](uint32_t row, float* places) {
        modalityRow(overlay, size_t(row) * base.columns, base.columns, places);
        for (uint32_t col = 0; col < base.columns; ++col) places[col] = (places[col] - r.lo) / range;
    });
}

// Modality values of an overlay image, read once for the many base pixels that sample them.
std::vector<float> modalityValues(const DicomImage& o) {
    std::vector<float> out(size_t(o.rows) * o.columns);
    modalityRow(o, 0, out.size(), out.data());
    return out;
}

// Where base pixels fall in the overlay: overlay pixel coordinates are linear in the base column and
// row, u = (u0 + uc·col) + ur·row and likewise v; the column terms are worked out once per image.
struct OverlayMapping {
    std::vector<double> uCol, vCol;
    double ur, vc, vr;
    OverlayMapping(const DicomImage& base, const DicomImage& overlay) {
        const Vec3 rowB = vec(base.rowCosine), colB = vec(base.columnCosine);
        const Vec3 rowO = vec(overlay.rowCosine), colO = vec(overlay.columnCosine);
        const Vec3 offset = minus(vec(base.imagePosition), vec(overlay.imagePosition));
        const double u0 = dot(offset, rowO) / overlay.pixelSpacingX,
                     v0 = dot(offset, colO) / overlay.pixelSpacingY;
        const double uc = dot(rowB, rowO) * base.pixelSpacingX / overlay.pixelSpacingX;
        vc = dot(rowB, colO) * base.pixelSpacingX / overlay.pixelSpacingY;
        ur = dot(colB, rowO) * base.pixelSpacingY / overlay.pixelSpacingX;
        vr = dot(colB, colO) * base.pixelSpacingY / overlay.pixelSpacingY;
        for (uint32_t col = 0; col < base.columns; ++col) {
            uCol.push_back(u0 + uc * col);
            vCol.push_back(v0 + vc * col);
        }
    }
};

// Bilinear weights along one overlay axis for a row of base pixels: the lower sample, the step to
// the upper one (0 at the last sample), the fraction, and whether the coordinate lies on the image.
struct AxisSamples {
    std::vector<int> lower, step;
    std::vector<float> fraction;
    std::vector<uint8_t> inside;

    explicit AxisSamples(size_t n) : lower(n), step(n), fraction(n), inside(n) {}

    // The first n coordinates coord[i] + shift on an axis of `size` samples.
    void fill(const std::vector<double>& coord, size_t n, double shift, int size) {
        for (size_t i = 0; i < n; ++i) {
            const double c = coord[i] + shift;
            inside[i] = c >= -0.5 && c <= size - 0.5;
            const double clamped = std::clamp(c, 0.0, double(size - 1));
            lower[i] = int(clamped); // clamped ≥ 0: truncation is the floor
            step[i] = lower[i] + 1 < size ? 1 : 0;
            fraction[i] = float(clamped - double(lower[i]));
        }
    }
};

DicomImage fusedByGeometry(const DicomImage& base, const DicomImage& overlay, const ValueRange& r,
                           float range, const HotIron& mix) {
    const OverlayMapping map(base, overlay);
    const std::vector<float> values = modalityValues(overlay);
    const int columns = int(overlay.columns), rows = int(overlay.rows);
    AxisSamples u(base.columns), v(base.columns);
    // An overlay in the base plane's axes (the usual case) has u independent of the row and v
    // independent of the column: u is worked out once, and v once per row.
    const bool uByColumnOnly = map.ur == 0.0, vByRowOnly = map.vc == 0.0;
    const size_t vCount = vByRowOnly ? 1 : base.columns, vStride = vByRowOnly ? 0 : 1;
    if (uByColumnOnly) u.fill(map.uCol, base.columns, 0.0, columns);
    return fusedRows(base, mix, [&](uint32_t row, float* places) {
        if (!uByColumnOnly) u.fill(map.uCol, base.columns, map.ur * row, columns);
        v.fill(map.vCol, vCount, map.vr * row, rows);
        for (uint32_t col = 0; col < base.columns; ++col) {
            const size_t vi = col * vStride;
            if (!(u.inside[col] & v.inside[vi])) {
                places[col] = -1.0f;
                continue;
            }
            const float* top = values.data() + size_t(v.lower[vi]) * size_t(columns) + u.lower[col];
            const float* bottom = top + size_t(v.step[vi]) * size_t(columns);
            const int dx = u.step[col];
            const float fx = u.fraction[col];
            const float upper = top[0] + (top[dx] - top[0]) * fx;
            const float lower = bottom[0] + (bottom[dx] - bottom[0]) * fx;
            places[col] = (upper + (lower - upper) * v.fraction[vi] - r.lo) / range;
        }
    });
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
        for (const float v : modalityValues(im)) {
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
