#pragma once
// The results of the measuring tools, computed from a record's points and the image it lies on.
// Pure functions: no window, no drawing.

#include "dicom/dicom_image.h"
#include "view/measure_record.h"

namespace vel {

// Modality value of pixel (⌊x⌋, ⌊y⌋) of the image's first frame; NaN outside the image, on
// colour images and without pixel data.
double valueUnderPixel(const DicomImage& img, double x, double y);

// Distance in mm between two image points, with the image's pixel spacing.
double distanceMm(const DicomImage& img, double x0, double y0, double x1, double y1);

// Sum of the distances in mm between consecutive points (length, arrow, freehand, open polygon).
double pathLengthMm(const DicomImage& img, const MeasureRecord& rec);

// Angle at vertex P2 between P1 and P3, degrees 0–180, in image pixels.
double angleDegrees(const MeasureRecord& rec);

// Angle between the lines P1–P2 and P3–P4, degrees 0–180.
double cobbDegrees(const MeasureRecord& rec);

// Distance in mm from P3 to the line through P1 and P2; 0 when P1 and P2 coincide.
double deviationMm(const DicomImage& img, const MeasureRecord& rec);

struct AreaResult {
    double areaMm2 = 0.0;
    double mean = 0.0;
};

// Ellipse or rectangle inscribed in the box of points 1 and 2 (normalised: P1 top-left).
AreaResult ellipseResult(const DicomImage& img, const MeasureRecord& rec);
AreaResult rectangleResult(const DicomImage& img, const MeasureRecord& rec);

// Closed polygon through the record's points: shoelace area and even-odd mean.
AreaResult polygonResult(const DicomImage& img, const MeasureRecord& rec);

// Fills value (and value2) of a finished record of any measuring type.
void computeResult(const DicomImage& img, MeasureRecord& rec);

} // namespace vel
