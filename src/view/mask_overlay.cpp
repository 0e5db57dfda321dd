/*
 * Builds, for one pane, a byte slice of the segmentation mask matching its image's columns × rows
 * (255 inside, 0 outside) and draws it in image coordinates through an affine transform taken from
 * imageToScreen. Acquired images copy the mask's slice directly. Reformat images map each column
 * and each row to voxels once and combine them. drawPaneMask picks the contour, the stipple and
 * the brush outline from the edit state. A file-level pointer set by setPaneMaskSource lets
 * binaryMaskSlice and drawPaneMaskOverlay reach the application's state without it being passed
 * in; both do nothing while it is null.
 */
#include "view/mask_overlay.h"

#include "volume/pane_voxel.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace vel {
namespace {

// The affine image-to-screen mapping of the pane, for drawing in image pixels. Screen points come
// whole, so the steps are taken across the whole image: one pixel's step would be off by up to a
// screen pixel per image pixel.
QTransform imageTransform(const PaneGeometry& g) {
    // Clamping to 1 keeps the divisions below finite for a pane with no columns or rows.
    const double w = std::max(1u, g.columns), h = std::max(1u, g.rows);
    const PointF o = imageToScreen(g, 0, 0), ax = imageToScreen(g, w, 0), ay = imageToScreen(g, 0, h);
    // The arguments are, in Qt's order, the screen step per image column, the step per image row,
    // and the screen origin. For example, 512 columns drawn across 256 screen pixels horizontally
    // give a first factor of 0.5.
    return QTransform((ax.x - o.x) / w, (ax.y - o.y) / w, (ay.x - o.x) / h, (ay.y - o.y) / h, o.x, o.y);
}

// Not owned: it is only read here, so the state must stay alive while it is set.
const VolumeState* gSource = nullptr;

bool sliceFits(const PaneGeometry& g, std::span<const uint8_t> slice) {
    // The slice must exactly match the pane's image size. For any other size nothing is drawn.
    return g.columns > 0 && g.rows > 0 && slice.size() == size_t(g.columns) * g.rows;
}

} // namespace

bool maskSliceOfImage(const Volume& volume, const Mask& mask, const SeriesList& list, size_t series,
                      size_t image, std::vector<uint8_t>& out) {
    // Cleared first, so every false return below leaves `out` empty.
    out.clear();
    if (!maskIsBound(mask, volume) || mask.count == 0 || series >= list.size()) return false;
    const Series& s = list[series];
    if (image >= s.images.size()) return false;
    const DicomImage& im = s.images[image];
    // Mapping the first pixel checks that the image belongs to the volume or one of its reformats.
    // If that fails, the function returns false before `out` is filled.
    if (!paneVoxel(volume, mask, list, series, image, 0, 0, 1)) return false;
    out.assign(size_t(im.columns) * im.rows, 0);
    if (!s.reformatted) {
        // For an acquired image, the mask's x-y plane at slice z is read in the image's own
        // row-major order. The columns × rows bytes start at index(0, 0, z), and any nonzero byte
        // becomes 255.
        const int32_t z = sliceOfImage(volume, int64_t(image));
        const uint8_t* src = mask.bytes.data() + mask.index(0, 0, z);
        for (size_t i = 0; i < out.size(); ++i) out[i] = src[i] ? 255 : 0;
        return true;
    }
    // On a reformat image the column alone picks x and y and the row alone picks z: one mapping per
    // column and per row instead of one per pixel (this runs on every repaint while editing).
    std::vector<std::optional<PaneVoxel>> columns(im.columns), rows(im.rows);
    // Columns are mapped along row 0 and rows along column 0. Only x and y are taken from the
    // first set and only z from the second.
    for (uint32_t c = 0; c < im.columns; ++c)
        columns[c] = paneVoxel(volume, mask, list, series, image, float(c), 0, 1);
    for (uint32_t r = 0; r < im.rows; ++r)
        rows[r] = paneVoxel(volume, mask, list, series, image, 0, float(r), 1);
    for (uint32_t r = 0; r < im.rows; ++r)
        for (uint32_t c = 0; c < im.columns; ++c)
            if (columns[c] && rows[r] && maskAt(mask, columns[c]->x, columns[c]->y, rows[r]->z))
                out[size_t(r) * im.columns + c] = 255;
    return true;
}

void drawMaskContour(QPainter& p, const PaneGeometry& g, std::span<const uint8_t> slice,
                     const QColor& colour) {
    if (!sliceFits(g, slice)) return;
    const int w = int(g.columns), h = int(g.rows);
    // Positions beyond the image count as outside, so inside pixels on the image edge get a border
    // there too.
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && slice[size_t(y) * w + x] != 0;
    };
    QVector<QLineF> lines;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in(x, y)) continue;
            // Each inside pixel adds a unit segment for each side that touches an outside
            // neighbour. A lone pixel gives 4 segments; two side-by-side pixels give 6, because
            // the shared edge adds none.
            if (!in(x - 1, y)) lines.append(QLineF(x, y, x, y + 1));
            if (!in(x + 1, y)) lines.append(QLineF(x + 1, y, x + 1, y + 1));
            if (!in(x, y - 1)) lines.append(QLineF(x, y, x + 1, y));
            if (!in(x, y + 1)) lines.append(QLineF(x, y + 1, x + 1, y + 1));
        }
    if (lines.isEmpty()) return;
    p.save();
    // `true` combines the transform with the painter's current one instead of replacing it.
    p.setTransform(imageTransform(g), true);
    QPen pen(colour, 1);
    // A cosmetic pen stays 1 screen pixel wide however far the transform scales image pixels.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawLines(lines);
    p.restore();
}

void drawMaskStipple(QPainter& p, const PaneGeometry& g, std::span<const uint8_t> slice,
                     const QColor& colour) {
    if (!sliceFits(g, slice)) return;
    QImage dots(int(g.columns), int(g.rows), QImage::Format_ARGB32);
    dots.fill(Qt::transparent);
    const QRgb rgb = colour.rgba();
    for (int y = 0; y < dots.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(dots.scanLine(y));
        // Starting at y & 1 and stepping by 2 fills only pixels where x + y is even. Row 0 gets
        // columns 0, 2, 4… and row 1 gets 1, 3, 5…
        for (int x = (y & 1); x < dots.width(); x += 2)
            if (slice[size_t(y) * g.columns + size_t(x)]) line[x] = rgb;
    }
    p.save();
    // Smoothing is off so the scaled dots keep hard edges instead of blurring into a tint.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setTransform(imageTransform(g), true);
    p.drawImage(0, 0, dots);
    p.restore();
}

void drawBrushOutline(QPainter& p, const PaneGeometry& g, QPointF mouse, int radius, const QColor& colour) {
    const QTransform t = imageTransform(g);
    // The radii are the screen lengths of `radius` image pixels along the image's column and row
    // axes. The ellipse itself stays axis-aligned on the screen.
    const QPointF o = t.map(QPointF(0, 0)), ax = t.map(QPointF(radius, 0)), ay = t.map(QPointF(0, radius));
    const double rx = QLineF(o, ax).length(), ry = QLineF(o, ay).length();
    p.save();
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mouse, rx, ry);
    p.restore();
}

void drawPaneMask(QPainter& p, const VolumeState& state, const SeriesList& list, const PaneGeometry& g,
                  std::optional<QPointF> mouse, const QColor& accent) {
    // Needs an image and non-negative series and frame indices, since both are used as unsigned
    // indices below.
    if (!g.image || g.series < 0 || g.frame < 0) return;
    const MaskEditState& edit = state.edit;
    if (edit.showContour || edit.editMode) {
        std::vector<uint8_t> slice;
        if (maskSliceOfImage(state.volume, state.mask, list, size_t(g.series), size_t(g.frame), slice)) {
            // The stipple is drawn only on acquired slices in edit mode; the contour is drawn on
            // reformats as well.
            if (edit.editMode && !list[size_t(g.series)].reformatted)
                drawMaskStipple(p, g, slice, kMaskStippleColour);
            if (edit.showContour) drawMaskContour(p, g, slice, kMaskContourColour);
        }
    }
    // The mouse position is truncated to whole pixels for the pane-rectangle test.
    if (edit.editMode && mouse && g.rect.contains(int(mouse->x()), int(mouse->y())))
        drawBrushOutline(p, g, *mouse, state.brush.brushRadius, accent);
}

void setPaneMaskSource(const VolumeState* state) { gSource = state; }

const VolumeState* paneMaskSource() { return gSource; }

bool binaryMaskSlice(const SeriesList& list, int32_t series, int32_t image, std::vector<uint8_t>& out) {
    out.clear();
    // The black-and-white view is offered only while showBinary is on and only for a series that
    // is not a reformat.
    if (!gSource || !gSource->edit.showBinary || series < 0 || image < 0 || size_t(series) >= list.size() ||
        list[size_t(series)].reformatted)
        return false;
    return maskSliceOfImage(gSource->volume, gSource->mask, list, size_t(series), size_t(image), out);
}

void drawPaneMaskOverlay(QPainter& p, const SeriesList& list, const PaneGeometry& g, const QColor& accent) {
    if (!gSource) return;
    const MaskEditState& e = gSource->edit;
    std::optional<QPointF> mouse;
    // A negative mouseX means the pointer is not over a pane, so no brush outline is drawn.
    if (e.mouseX >= 0) mouse = QPointF(e.mouseX, e.mouseY);
    drawPaneMask(p, *gSource, list, g, mouse, accent);
}

} // namespace vel
