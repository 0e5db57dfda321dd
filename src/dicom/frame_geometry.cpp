/*
 * Parses geometry, rescale and window attributes from their decimal-string values into a
 * FrameGeometry, recording in its present mask which fields parsed. geometryField maps a tag to
 * its bit. applyGeometryAttribute dispatches to a parser and sets the bit only on success.
 * takeGeometry copies the fields that a mask selects into the record. fillFrameGeometry uses the
 * top-level mask to decide which fields a frame still needs, preferring the frame's own item over
 * the shared one.
 */
#include "dicom/frame_geometry.h"

#include "dicom/attribute_values.h"

#include <cmath>

namespace vel {

namespace {

// Packs group into the high 16 bits so that a tag compares as one number; for example, (0x0028,
// 0x0030) gives 0x00280030.
constexpr uint32_t tagOf(uint16_t group, uint16_t element) { return uint32_t(group) << 16 | element; }

bool allFinite(std::initializer_list<double> values) {
    // Each value is tested after narrowing to float, so a finite double beyond float range, such
    // as 1e300, is rejected as well.
    for (double v : values)
        if (!std::isfinite(float(v))) return false;
    return true;
}

// Up to three backslash-separated numbers; the next one is read only when a '\' follows.
bool parseTriple(std::string_view text, float (&out)[3]) {
    // Starting from the current values means that components absent from the text keep them:
    // "1.5\2" sets out[0] and out[1] and leaves out[2] unchanged.
    double v[3] = {out[0], out[1], out[2]};
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= text.size() || text[i] != '\\') break;
            ++i;
        }
        size_t used = 0;
        v[k] = parseDecimal(text.substr(i), used);
        i += used;
    }
    // Nothing is written unless all three values are finite.
    if (!allFinite({v[0], v[1], v[2]})) return false;
    for (int k = 0; k < 3; ++k) out[k] = float(v[k]);
    return true;
}

// Six numbers r0 r1 r2 c0 c1 c2 (missing ones 0): the slice normal row × column and c1.
bool parseOrientation(std::string_view text, FrameGeometry& g) {
    double v[6] = {0, 0, 0, 0, 0, 0};
    size_t i = 0;
    for (double& x : v) {
        if (i >= text.size()) break;
        size_t used = 0;
        x = parseDecimal(text.substr(i), used);
        // Skips exactly one character after each number, which is taken to be the separator.
        i += used + 1;
    }
    if (!allFinite({v[0], v[1], v[2], v[3], v[4], v[5]})) return false;
    const float r0 = float(v[0]), r1 = float(v[1]), r2 = float(v[2]);
    const float c0 = float(v[3]), c1 = float(v[4]), c2 = float(v[5]);
    // The normal is row × column; for example, row (1,0,0) and column (0,1,0) give (0,0,1).
    g.sliceNormal[0] = r1 * c2 - r2 * c1;
    g.sliceNormal[1] = r2 * c0 - r0 * c2;
    g.sliceNormal[2] = r0 * c1 - r1 * c0;
    g.columnCosineY = c1;
    g.rowCosine[0] = r0, g.rowCosine[1] = r1, g.rowCosine[2] = r2;
    g.columnCosine[0] = c0, g.columnCosine[1] = c1, g.columnCosine[2] = c2;
    return allFinite({g.sliceNormal[0], g.sliceNormal[1], g.sliceNormal[2]});
}

// Row spacing first; the column spacing only when a '\' follows.
bool parsePixelSpacing(std::string_view text, FrameGeometry& g) {
    size_t used = 0;
    const double y = parseDecimal(text, used);
    // Starts from the previous column spacing, so a single value such as "0.5" sets only the row
    // spacing.
    double x = g.pixelSpacingX;
    if (used < text.size() && text[used] == '\\') x = parseDecimal(text.substr(used + 1));
    if (!allFinite({x, y})) return false;
    g.pixelSpacingY = float(y);
    g.pixelSpacingX = float(x);
    return true;
}

bool parseNumber(std::string_view text, float& out) {
    const double v = parseDecimal(text);
    if (!allFinite({v})) return false;
    out = float(v);
    return true;
}

} // namespace

uint16_t geometryField(uint16_t group, uint16_t element) {
    switch (tagOf(group, element)) {
    case tagOf(0x0028, 0x0030):
        return kGeoPixelSpacing;
    case tagOf(0x0018, 0x0050):
        return kGeoSliceThickness;
    case tagOf(0x0020, 0x0032):
        return kGeoImagePosition;
    case tagOf(0x0020, 0x0037):
        return kGeoOrientation;
    case tagOf(0x0028, 0x1050):
        return kGeoWindowCenter;
    case tagOf(0x0028, 0x1051):
        return kGeoWindowWidth;
    case tagOf(0x0028, 0x1052):
        return kGeoRescaleIntercept;
    case tagOf(0x0028, 0x1053):
        return kGeoRescaleSlope;
    default:
        // Zero selects no parser below and adds nothing to present.
        return 0;
    }
}

void applyGeometryAttribute(uint16_t group, uint16_t element, std::string_view text, FrameGeometry& g) {
    const uint16_t field = geometryField(group, element);
    bool read = false;
    switch (field) {
    case kGeoPixelSpacing:
        read = parsePixelSpacing(text, g);
        break;
    case kGeoSliceThickness:
        read = parseNumber(text, g.sliceThickness);
        break;
    case kGeoImagePosition:
        read = parseTriple(text, g.imagePosition);
        break;
    case kGeoOrientation:
        read = parseOrientation(text, g);
        break;
    case kGeoWindowCenter:
        read = parseNumber(text, g.windowCenter);
        break;
    case kGeoWindowWidth:
        read = parseNumber(text, g.windowWidth);
        break;
    case kGeoRescaleIntercept:
        read = parseNumber(text, g.rescaleIntercept);
        break;
    case kGeoRescaleSlope:
        read = parseNumber(text, g.rescaleSlope);
        break;
    default:
        break;
    }
    // A failed parse leaves the bit as it was, so a value read earlier still counts as present.
    if (read) g.present |= field;
}

void takeGeometry(const FrameGeometry& g, uint16_t fields, DicomImage& image) {
    if (fields & kGeoPixelSpacing) {
        image.pixelSpacingX = g.pixelSpacingX;
        image.pixelSpacingY = g.pixelSpacingY;
    }
    if (fields & kGeoSliceThickness) image.sliceThickness = g.sliceThickness;
    if (fields & kGeoImagePosition) {
        for (int k = 0; k < 3; ++k) image.imagePosition[k] = g.imagePosition[k];
        image.hasPosition = true;
    }
    if (fields & kGeoOrientation) {
        for (int k = 0; k < 3; ++k) {
            image.sliceNormal[k] = g.sliceNormal[k];
            image.rowCosine[k] = g.rowCosine[k];
            image.columnCosine[k] = g.columnCosine[k];
        }
        image.columnCosineY = g.columnCosineY;
        image.hasOrientation = true;
    }
    if (fields & kGeoWindowCenter) image.windowCenter = g.windowCenter;
    if (fields & kGeoWindowWidth) image.windowWidth = g.windowWidth;
    if (fields & kGeoRescaleIntercept) image.rescaleIntercept = g.rescaleIntercept;
    if (fields & kGeoRescaleSlope) image.rescaleSlope = g.rescaleSlope;
}

void fillFrameGeometry(DicomImage& image, const FunctionalGroups& groups, uint32_t frame) {
    // The bits set here are the fields that the top level did not supply.
    uint16_t missing = uint16_t(~groups.topLevel);
    if (frame < groups.perFrame.size()) {
        const FrameGeometry& own = groups.perFrame[frame];
        // Example: the top level has pixel spacing, the frame's item has position, and the shared
        // item has position and orientation. The frame's item supplies position, and the shared
        // item then supplies only orientation.
        takeGeometry(own, uint16_t(missing & own.present), image);
        // Fields taken from the frame's item are removed from missing, so the shared item cannot
        // override them.
        missing = uint16_t(missing & ~own.present);
    }
    // A frame at or past perFrame's size has no item of its own, so it takes every missing field
    // from the shared item.
    takeGeometry(groups.shared, uint16_t(missing & groups.shared.present), image);
}

} // namespace vel
