/*
 * Turns a finished record's points into its numbers. computeResult switches on the record's type:
 * line, angle, deviation and probe types store one number in value, while ellipse, rectangle and
 * closed polygon build an AreaResult whose area goes to value and whose mean goes to value2.
 * Distances and areas scale pixel differences by the image's pixel spacing, but angles are taken
 * in raw image pixels. Region means come from regionMean over a PixelBox with a per-pixel test,
 * and the ellipse mean comes from ellipseMean. Types that do not measure leave the record
 * untouched.
 */
#include "view/measure_results.h"

#include "analysis/region_statistics.h"
#include "dicom/modality_value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two atan2 directions can differ by up to 2π, so the difference is folded into 0–180°; directions
// of 170° and −170° differ by 340°, which folds to 20°.
double foldAngle(double a, double b) {
    double deg = std::fabs(a - b) * 180.0 / std::numbers::pi;
    return deg > 180.0 ? 360.0 - deg : deg;
}

struct Box {
    double x0, y0, x1, y1, a, b;
};

// Orders the two corner points and keeps the half-widths as a and b; corners (10,4) and (2,8) give
// x0=2, x1=10, y0=4, y1=8, a=4, b=2.
Box boxOf(const MeasureRecord& rec) {
    const double x0 = std::min(rec.x[0], rec.x[1]), x1 = std::max(rec.x[0], rec.x[1]);
    const double y0 = std::min(rec.y[0], rec.y[1]), y1 = std::max(rec.y[0], rec.y[1]);
    return {x0, y0, x1, y1, (x1 - x0) / 2, (y1 - y0) / 2};
}

// Square millimetres per pixel, which turns a pixel area into mm².
double spacingArea(const DicomImage& img) { return double(img.pixelSpacingX) * double(img.pixelSpacingY); }

// Even-odd test along the row: crossings strictly right of col, crossing x truncated.
bool insidePolygon(const MeasureRecord& rec, int col, int row) {
    bool odd = false;
    for (int i = 0, j = rec.count - 1; i < rec.count; j = i++) {
        const double yi = rec.y[i], yj = rec.y[j];
        // Skips edges that do not span the row; this also skips horizontal edges, so the division
        // below never has yj == yi.
        if ((yi > row) == (yj > row)) continue;
        const double xc = rec.x[i] + (row - yi) * (rec.x[j] - rec.x[i]) / (yj - yi);
        if (std::trunc(xc) > col) odd = !odd;
    }
    return odd;
}

} // namespace

double valueUnderPixel(const DicomImage& img, double x, double y) {
    // !(x >= 0) also rejects NaN coordinates, which a plain x < 0 would let through.
    if (!hasGreyPixels(img) || !(x >= 0) || !(y >= 0) || x >= img.columns || y >= img.rows) return kNaN;
    // Row-major index into the stored pixels, with the coordinates floored to the pixel that
    // contains them.
    const size_t index = size_t(std::floor(y)) * img.columns + size_t(std::floor(x));
    return modalityValue(double(storedValue(img, index)), img);
}

double distanceMm(const DicomImage& img, double x0, double y0, double x1, double y1) {
    return std::hypot((x1 - x0) * img.pixelSpacingX, (y1 - y0) * img.pixelSpacingY);
}

double pathLengthMm(const DicomImage& img, const MeasureRecord& rec) {
    double sum = 0.0;
    // count is clamped to the array size; a count of 0 or 1 gives 0 mm.
    for (int i = 1; i < std::min(rec.count, kMeasureMaxPoints); ++i)
        sum += distanceMm(img, rec.x[i - 1], rec.y[i - 1], rec.x[i], rec.y[i]);
    return sum;
}

// Direction of the line from point i to point j, in doubles so the result keeps full precision.
static double direction(const MeasureRecord& rec, int i, int j) {
    return std::atan2(double(rec.y[j]) - rec.y[i], double(rec.x[j]) - rec.x[i]);
}

double angleDegrees(const MeasureRecord& rec) {
    // Both directions start at point 1, the vertex, and run toward points 0 and 2.
    return foldAngle(direction(rec, 1, 0), direction(rec, 1, 2));
}

double cobbDegrees(const MeasureRecord& rec) { return foldAngle(direction(rec, 0, 1), direction(rec, 2, 3)); }

double deviationMm(const DicomImage& img, const MeasureRecord& rec) {
    // (A,B) is P1→P2 and (D,C) is P1→P3, both in mm; the cross product's magnitude divided by
    // |P1P2| is P3's height above the line. With spacing 1, P1=(0,0), P2=(4,0) and P3=(1,3) give
    // |12−0|/4 = 3 mm.
    const double A = (rec.x[1] - rec.x[0]) * double(img.pixelSpacingX);
    const double B = (rec.y[1] - rec.y[0]) * double(img.pixelSpacingY);
    const double C = (rec.y[2] - rec.y[0]) * double(img.pixelSpacingY);
    const double D = (rec.x[2] - rec.x[0]) * double(img.pixelSpacingX);
    const double len = std::sqrt(A * A + B * B);
    return len < 1e-9 ? 0.0 : std::fabs(C * A - D * B) / len;
}

AreaResult ellipseResult(const DicomImage& img, const MeasureRecord& rec) {
    const Box b = boxOf(rec);
    // A zero-width or zero-height box returns area 0 and mean 0 without sampling any pixels.
    if (b.a <= 0 || b.b <= 0) return {};
    const double mean = ellipseMean(img, rec.x[0], rec.y[0], rec.x[1], rec.y[1]);
    // π·a·b in pixels, times the pixel area; a=4, b=2 at 0.5 mm spacing gives π·8·0.25 ≈ 6.28 mm².
    return {std::numbers::pi * b.a * b.b * spacingArea(img), mean};
}

AreaResult rectangleResult(const DicomImage& img, const MeasureRecord& rec) {
    const Box b = boxOf(rec);
    // 2a × 2b is the box's full width times height; unlike the ellipse, the mean is still taken
    // when the box is degenerate.
    const double area = (b.a > 0 && b.b > 0) ? 4 * b.a * b.b * spacingArea(img) : 0.0;
    const PixelBox px = pixelBox(img, b.x0, b.y0, b.x1, b.y1);
    return {area, regionMean(img, px, [](int, int) { return true; })};
}

AreaResult polygonResult(const DicomImage& img, const MeasureRecord& rec) {
    const int n = std::min(rec.count, kMeasureMaxPoints);
    if (n < 3) return {};
    double twice = 0.0;
    // The bounding box starts at the first point and limits the polygon's pixel test to the pixels
    // it covers.
    double x0 = rec.x[0], x1 = rec.x[0], y0 = rec.y[0], y1 = rec.y[0];
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // Shoelace sum: the square (0,0),(2,0),(2,2),(0,2) gives twice = 0+0+4+4 = 8, area 4; fabs
        // removes the sign that the winding direction gives.
        twice += double(rec.x[j]) * rec.y[i] - double(rec.x[i]) * rec.y[j];
        x0 = std::min<double>(x0, rec.x[i]), x1 = std::max<double>(x1, rec.x[i]);
        y0 = std::min<double>(y0, rec.y[i]), y1 = std::max<double>(y1, rec.y[i]);
    }
    const PixelBox px = pixelBox(img, x0, y0, x1, y1);
    const double mean = regionMean(img, px, [&](int col, int row) { return insidePolygon(rec, col, row); });
    return {std::fabs(twice) / 2 * spacingArea(img), mean};
}

void computeResult(const DicomImage& img, MeasureRecord& rec) {
    AreaResult area;
    // Single-value types return straight away; area types break out to the shared assignment after
    // the switch.
    switch (rec.type) {
    case toolLength:
    case toolArrow:
    case toolFreehand:
    case toolOpenPolygon:
        rec.value = pathLengthMm(img, rec);
        return;
    case toolAngle:
        rec.value = rec.count >= 3 ? angleDegrees(rec) : 0.0;
        return;
    case toolCobb:
        rec.value = rec.count >= 4 ? cobbDegrees(rec) : 0.0;
        return;
    case toolDeviation:
        rec.value = rec.count >= 3 ? deviationMm(img, rec) : 0.0;
        return;
    case toolProbe:
    case toolCursor3d:
        // A probe with no point gets NaN rather than 0, so it reads as no value.
        rec.value = rec.count >= 1 ? valueUnderPixel(img, rec.x[0], rec.y[0]) : kNaN;
        return;
    case toolEllipse:
        area = ellipseResult(img, rec);
        break;
    case toolRect:
        area = rectangleResult(img, rec);
        break;
    case toolClosedPolygon:
        area = polygonResult(img, rec);
        break;
    // Browse, window, zoom, pan, text and eraser records keep the value and value2 they already
    // had.
    default:
        return;
    }
    rec.value = area.areaMm2;
    rec.value2 = area.mean;
}

} // namespace vel
