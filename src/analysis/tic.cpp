/*
 * Computes time-intensity curves. An ellipse region reuses ellipseMean on each image. Square and
 * box regions become one integer box, fixed by the first image's size and averaged over each
 * image's buffer. Acquisition times in HHMMSS form become seconds from the first image, and
 * ticTable joins values and times into delimited text.
 */
#include "analysis/tic.h"

#include "analysis/derived_images.h"
#include "analysis/region_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vel {

namespace {

constexpr int kHalfSquare = 20;

struct IntBox {
    int64_t x0, y0, x1, y1;
};

IntBox boxOf(const TicRegion& region, const DicomImage& first) {
    if (region.shape == TicRegion::Shape::CentreSquare) {
        const int64_t cx = first.columns / 2, cy = first.rows / 2;
        return {cx - kHalfSquare, cy - kHalfSquare, cx + kHalfSquare, cy + kHalfSquare};
    }
    // Clamped to ±1e15 so that far-off corners still fit in int64.
    const auto t = [](double v) { return int64_t(std::clamp(v, -1e15, 1e15)); };
    return {t(std::min(region.xa, region.xb)), t(std::min(region.ya, region.yb)),
            t(std::max(region.xa, region.xb)), t(std::max(region.ya, region.yb))};
}

// Sum over the box pixels that exist in this image's buffer, in double precision.
float boxMean(const DicomImage& im, const IntBox& b) {
    // The limit comes from this image's own buffer length, so box pixels beyond the end of a
    // smaller image are left out of the mean.
    const size_t available = im.bitsAllocated == 16 ? im.pixels.size() / 2 : im.pixels.size();
    double sum = 0;
    size_t count = 0;
    for (int64_t y = b.y0; y <= b.y1; ++y)
        for (int64_t x = b.x0; x <= b.x1; ++x) {
            const size_t j = size_t(y) * im.columns + size_t(x);
            if (j >= available) continue;
            sum += pixelValue(im, j);
            ++count;
        }
    return count ? float(sum / double(count)) : 0.0f;
}

int32_t secondsOfDay(int32_t hhmmss) {
    // Example: 134502 gives 13·3600 + 45·60 + 2 = 49502 seconds.
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

} // namespace

std::optional<std::vector<float>> computeTic(const Series& series, const TicRegion& region) {
    if (series.images.empty() || isColourSeries(series)) return std::nullopt;
    const DicomImage& first = series.images.front();
    std::vector<float> values;
    values.reserve(series.images.size());
    if (region.shape == TicRegion::Shape::Ellipse) {
        for (const DicomImage& im : series.images)
            values.push_back(float(ellipseMean(im, region.xa, region.ya, region.xb, region.yb)));
        return values;
    }
    IntBox b = boxOf(region, first);
    // The box is clamped to the first image once. A box that misses the image has x0 > x1, so
    // boxMean finds no pixels and gives 0 for every image.
    b.x0 = std::max<int64_t>(b.x0, 0), b.y0 = std::max<int64_t>(b.y0, 0);
    b.x1 = std::min<int64_t>(b.x1, int64_t(first.columns) - 1),
    b.y1 = std::min<int64_t>(b.y1, int64_t(first.rows) - 1);
    for (const DicomImage& im : series.images) values.push_back(boxMean(im, b));
    return values;
}

std::vector<double> ticTimes(const Series& series) {
    if (series.images.size() < 2) return {};
    const int32_t start = secondsOfDay(series.images.front().acquisitionTime);
    std::vector<double> times;
    bool differ = false;
    for (const DicomImage& im : series.images) {
        // A time of zero or less on any image leaves the whole curve untimed.
        if (im.acquisitionTime <= 0) return {};
        // Example: start 235950 and image 000010 give 10 − 86390 = −86380, plus 86400, so 20 s.
        int32_t t = secondsOfDay(im.acquisitionTime) - start;
        if (t < 0) t += 24 * 3600; // a run across midnight
        differ = differ || t != 0;
        times.push_back(double(t));
    }
    // When every offset is zero, the curve is treated as untimed.
    return differ ? times : std::vector<double>{};
}

std::string ticTable(const std::vector<float>& values, const std::vector<double>& times, char separator) {
    // The time column appears only when there is one time per value.
    const bool timed = times.size() == values.size() && !times.empty();
    std::string out = timed ? std::string("frame") + separator + "time_s" + separator + "value\n"
                            : std::string("frame") + separator + "value\n";
    for (size_t i = 0; i < values.size(); ++i) {
        out += std::to_string(i + 1);
        if (timed) out += separator + number(times[i]);
        out += separator + number(values[i]) + "\n";
    }
    return out;
}

} // namespace vel
