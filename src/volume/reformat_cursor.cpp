/*
 * Maps points between a pane's image coordinates and the shared cell grid, for an acquired series
 * and its reformats. familyOf resolves any series to its plane, its grid and the orientation flags
 * of its acquired source. Each public function switches on that plane: a coronal frame fixes cell
 * y, a sagittal frame fixes cell x, and acquired pixels are scaled into the grid with z taken from
 * the slice's rank. Every function gives nothing or -1 when familyOf fails.
 */
#include "volume/reformat_cursor.h"

#include "volume/cell_volume.h"
#include "volume/slice_geometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vel {
namespace {

enum class Plane { acquired, coronal, sagittal };

// What the mapping of one series needs: its plane, its family's grid and the source's orientation.
struct Family {
    Plane plane = Plane::acquired;
    const Series* source = nullptr;
    double w = 0, h = 0, d = 0;
    double scale = 1;        // cell voxels per source pixel, as the cell volume was cut
    bool normalDown = false; // reformat rows run from the lowest slice up
    bool mirrorY = false;    // sagittal columns run from the last source row
};

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Fails for an index out of range, an empty series or one with no grid. For a reformat it also
// fails when its source is missing, empty or itself derived, or when its UID ends in neither
// suffix.
std::optional<Family> familyOf(const SeriesList& list, int32_t series) {
    if (series < 0 || size_t(series) >= list.size()) return {};
    const Series& s = list[size_t(series)];
    if (s.images.empty() || s.gridX <= 0 || s.gridY <= 0 || s.gridZ <= 0) return {};
    Family f;
    f.source = &s;
    if (s.reformatted) {
        const int32_t source = seriesIndexOf(list, s.sourceId);
        if (source < 0) return {};
        f.source = &list[size_t(source)];
        if (f.source->images.empty() || f.source->reformatted) return {};
        const std::string& uid = s.images.front().seriesUid;
        if (endsWith(uid, "-COR"))
            f.plane = Plane::coronal;
        else if (endsWith(uid, "-SAG"))
            f.plane = Plane::sagittal;
        else
            return {};
    }
    // The grid size comes from the series itself, but the orientation comes from the source's
    // first image, because reformat images all carry a fixed upward normal.
    const DicomImage& first = f.source->images.front();
    f.w = s.gridX;
    f.h = s.gridY;
    f.d = s.gridZ;
    const double largest =
        std::max({double(first.columns), double(first.rows), double(f.source->images.size())});
    // 1 while the largest of columns, rows and slice count stays within kCellMaxSide; otherwise
    // the ratio that brings that side down to kCellMaxSide.
    f.scale = std::min(1.0f, float(kCellMaxSide) / float(largest));
    f.normalDown = first.sliceNormal[2] < 0;
    f.mirrorY = first.columnCosineY < 0;
    return f;
}

// Place of an image in the order along the normal, counting ties by series order.
size_t sliceRank(const Series& s, size_t image) {
    const DicomImage& first = s.images.front();
    const double key = sliceKey(s.images[image], first);
    size_t rank = 0;
    for (size_t i = 0; i < s.images.size(); ++i) {
        const double k = sliceKey(s.images[i], first);
        // Counting ties by index matches the stable sort in orderSlices, so the rank is the
        // slice's place in that order.
        if (k < key || (k == key && i < image)) ++rank;
    }
    return rank;
}

bool within(double v, double size) { return v >= 0 && v < size; }

// This is its own inverse, so it serves both directions: with d = 100 and rows running down, row
// 10.5 gives z 89.5, and z 89.5 gives row 10.5.
double reformatRowToZ(const Family& f, double row) { return f.normalDown ? row : f.d - row; }

} // namespace

int32_t reformatFamily(const SeriesList& list, int32_t series) {
    const std::optional<Family> f = familyOf(list, series);
    if (!f) return -1;
    return f->plane == Plane::acquired ? series : seriesIndexOf(list, list[size_t(series)].sourceId);
}

std::optional<CellPoint> cellPointAt(const SeriesList& list, int32_t series, int32_t frame, double px,
                                     double py) {
    const std::optional<Family> f = familyOf(list, series);
    if (!f) return {};
    const Series& s = list[size_t(series)];
    if (frame < 0 || size_t(frame) >= s.images.size()) return {};
    const DicomImage& im = s.images[size_t(frame)];
    if (!within(px, im.columns) || !within(py, im.rows)) return {};
    switch (f->plane) {
    case Plane::coronal:
        // A coronal frame is one cell row, so its y is the centre of that row.
        return CellPoint{px, frame + 0.5, reformatRowToZ(*f, py)};
    case Plane::sagittal:
        return CellPoint{frame + 0.5, f->mirrorY ? f->h - px : px, reformatRowToZ(*f, py)};
    case Plane::acquired:
        break;
    }
    const double rank = double(sliceRank(s, size_t(frame)));
    // Acquired pixels shrink by the scale; z is the centre of the slice's rank, scaled the same
    // way.
    return CellPoint{px * f->scale, py * f->scale, (rank + 0.5) * f->scale};
}

std::optional<ImagePoint> imagePointOf(const SeriesList& list, int32_t series, const CellPoint& p) {
    const std::optional<Family> f = familyOf(list, series);
    if (!f) return {};
    const DicomImage& im = list[size_t(series)].images.front();
    ImagePoint out;
    switch (f->plane) {
    case Plane::coronal:
        out = {p.x, reformatRowToZ(*f, p.z)};
        break;
    case Plane::sagittal:
        out = {f->mirrorY ? f->h - p.y : p.y, reformatRowToZ(*f, p.z)};
        break;
    case Plane::acquired:
        out = {p.x / f->scale, p.y / f->scale};
        break;
    }
    if (!within(out.x, im.columns) || !within(out.y, im.rows)) return {};
    return out;
}

int32_t frameThrough(const SeriesList& list, int32_t series, const CellPoint& p) {
    const std::optional<Family> f = familyOf(list, series);
    if (!f) return -1;
    const Series& s = list[size_t(series)];
    double index = 0;
    switch (f->plane) {
    case Plane::coronal:
        index = p.y;
        break;
    case Plane::sagittal:
        index = p.x;
        break;
    case Plane::acquired: {
        if (p.z < 0) return -1;
        const std::vector<OrderedSlice> order = orderSlices(s);
        // Takes the floor of the unscaled z, clamped to the last slice: scale 0.5 and z 3.2 give
        // rank 6.
        const size_t rank = std::min(order.size() - 1, size_t(p.z / f->scale));
        return int32_t(order[rank].imageIndex);
    }
    }
    if (!within(index, double(s.images.size()))) return -1;
    return int32_t(index);
}

} // namespace vel
