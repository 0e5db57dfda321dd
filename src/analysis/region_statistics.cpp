/*
 * Pixel-region helpers for the measuring tools. A box becomes integer pixel bounds clamped to the
 * image, and the ellipse mean hands that box to regionMean with a test on each pixel's normalised
 * distance from the centre.
 */
#include "analysis/region_statistics.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// ⌊v⌋ limited to [lo, hi] without overflowing on far-off points.
int clampedFloor(double v, int lo, int hi) {
    // Written as !(v >= lo) so that a NaN also gives lo.
    if (!(v >= lo)) return lo;
    if (v >= hi) return hi;
    return int(std::floor(v));
}

} // namespace

bool hasGreyPixels(const DicomImage& img) {
    return !img.isColor && img.rows > 0 && img.columns > 0 && img.pixels.size() >= img.frameBytes();
}

PixelBox pixelBox(const DicomImage& img, double x0, double y0, double x1, double y1) {
    const int lastCol = int(img.columns) - 1, lastRow = int(img.rows) - 1;
    // The upper bound floors x1 + 1: a box from 2.3 to 5.6 covers columns 2 to 6. A box wholly
    // left of the image gets col1 = −1 and is empty.
    return {clampedFloor(x0, 0, lastCol + 1), std::min(clampedFloor(x1 + 1, -1, lastCol), lastCol),
            clampedFloor(y0, 0, lastRow + 1), std::min(clampedFloor(y1 + 1, -1, lastRow), lastRow)};
}

double ellipseMean(const DicomImage& img, double xa, double ya, double xb, double yb) {
    const double x0 = std::min(xa, xb), x1 = std::max(xa, xb), y0 = std::min(ya, yb), y1 = std::max(ya, yb);
    const double a = (x1 - x0) / 2, b = (y1 - y0) / 2, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    if (a <= 0 || b <= 0) return 0.0;
    return regionMean(img, pixelBox(img, x0, y0, x1, y1), [&](int col, int row) {
        const double u = (col - cx) / a, v = (row - cy) / b;
        return u * u + v * v <= 1.0;
    });
}

} // namespace vel
