#pragma once
// Time-intensity curve: the mean modality value inside a region for every image of a series.

#include "dicom/series.h"

#include <optional>
#include <string>
#include <vector>

namespace vel {

// The region: the default square in the middle of the first image, the bounding box of a
// rectangle, or the pixels inside an ellipse (the ellipse tool's rule, so each value equals the
// mean the ellipse shows on that image). Corners in image pixel coordinates.
struct TicRegion {
    enum class Shape { CentreSquare, Box, Ellipse };
    Shape shape = Shape::CentreSquare;
    double xa = 0, ya = 0, xb = 0, yb = 0;
};

// One value per image, in series order; nullopt for an empty or colour series.
std::optional<std::vector<float>> computeTic(const Series& series, const TicRegion& region);

// Seconds from the first image, when the images carry acquisition times that differ; else empty.
std::vector<double> ticTimes(const Series& series);

// The curve as text with a header line: frame (from 1), time in seconds when known, value. `separator`
// is '\t' for the clipboard and ',' for CSV files.
std::string ticTable(const std::vector<float>& values, const std::vector<double>& times, char separator);

} // namespace vel
