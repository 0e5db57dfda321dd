#pragma once
// The 3D cursor shared by a series and its coronal and sagittal reformats: a point of the reduced
// (cell) grid, taken from a pane's image point and put back into the image of any pane of the family.
// Coordinates are continuous: cell voxel (i, j, k) covers [i, i+1) x [j, j+1) x [k, k+1), image pixel
// (c, r) covers [c, c+1) x [r, r+1).

#include "dicom/series.h"

#include <cstdint>
#include <optional>

namespace vel {

struct CellPoint {
    double x = 0, y = 0, z = 0;
};

struct Cursor3d {
    bool valid = false;
    CellPoint point;
    int32_t series = -1; // series the point was taken from
};

// The acquired series a series belongs to: itself, or a reformat's source; -1 when the series has no
// reformat grid or does not exist.
int32_t reformatFamily(const SeriesList& list, int32_t series);

// The cell point under image point (px, py) of image `frame` of `series`; none when the series has no
// reformat grid or the point lies off its image.
std::optional<CellPoint> cellPointAt(const SeriesList& list, int32_t series, int32_t frame, double px,
                                     double py);

// Where a cell point lies in the images of `series` (any of its frames); none off the image.
struct ImagePoint {
    double x = 0, y = 0;
};
std::optional<ImagePoint> imagePointOf(const SeriesList& list, int32_t series, const CellPoint& p);

// The frame of `series` that passes through the cell point; -1 when none.
int32_t frameThrough(const SeriesList& list, int32_t series, const CellPoint& p);

} // namespace vel
