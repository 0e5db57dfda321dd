// Painting of the MPR window: the three planes from per-pane caches, crosshair, measurements,
// titles, the brush outline, the empty-mask hint and the status strip.

#include "volume/ui/mpr_window.h"

#include "volume/ui/volume_text.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vel {
namespace {

// Colour of the crosshair lines drawn across each pane.
const QColor kCrosshair(79, 195, 247);
const QColor kMeasure(44, 197, 177);
// paintPane indexes this by int(plane), so the order must follow the numeric values of MprPlane.
constexpr const char* kPaneTitles[3] = {"Axial", "Coronal", "Sagittal"};

QRect toQRect(const PixelRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// A size below 2 pixels counts as 1, so a fraction always maps onto a span of at least one pixel.
// For example, widths 0 and 1 both give 1.0, and a width of 300 gives 300.0.
double extent(int32_t pixels) { return pixels < 2 ? 1.0 : double(pixels); }

// Turns a fraction of the image rectangle into window coordinates. For example, with left 10,
// width 200 and f.x 0.25, x is 10 + 0.25 × 200 = 60.
QPointF screenOf(const PixelRect& r, FracPoint f) {
    return {r.left + f.x * extent(r.width), r.top + f.y * extent(r.height)};
}

// Draws a fixed 2.5-pixel ring with the current pen and brush. Callers set NoBrush first, so only
// the outline shows.
void endCircle(QPainter& p, QPointF at) { p.drawEllipse(at, 2.5, 2.5); }

// Text with an opaque background, anchored by `flags` at `at`.
void label(QPainter& p, const QString& text, QPointF at, Qt::Alignment flags, const QColor& background) {
    // The box is widened by 2 pixels on each side, so the background reaches past the first and
    // last glyphs.
    const QRectF box = p.fontMetrics().boundingRect(text).adjusted(-2, 0, 2, 0);
    QRectF r(QPointF(0, 0), box.size());
    // Only horizontal centring is recognised. Any other horizontal flag puts the box's left edge
    // at `at`.
    if (flags & Qt::AlignHCenter)
        r.moveLeft(at.x() - r.width() / 2);
    else
        r.moveLeft(at.x());
    // With AlignBottom the box sits above `at`; otherwise it hangs below it.
    if (flags & Qt::AlignBottom)
        r.moveBottom(at.y());
    else
        r.moveTop(at.y());
    p.fillRect(r, background);
    p.drawText(r, Qt::AlignCenter, text);
}

// A plane's slice index is the cursor coordinate on the axis that the plane passes through.
int32_t cutOf(const MprView& view, MprPlane plane) { return view.cursor[planeAxes(plane).through]; }

} // namespace

void MprWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setClipRegion(e->region());
    p.fillRect(rect(), colours_.window);
    // Without voxels, only the background and the status strip are painted.
    if (state_.volume.hasVoxels()) {
        // The grey table is refilled only when the volume or the window centre or width has
        // changed. Bumping tableVersion_ then makes every pane cache stale in refreshPaneImage.
        if (!table_->matches(state_.volume, state_.mprView.windowCenter, state_.mprView.windowWidth)) {
            fillGreyTable(*table_, state_.volume, state_.mprView.windowCenter, state_.mprView.windowWidth);
            ++tableVersion_;
        }
        for (MprPlane plane : {MprPlane::axial, MprPlane::coronal, MprPlane::sagittal}) paintPane(p, plane);
        // The brush outline comes after all panes, so it is drawn over any image.
        paintBrushOutline(p);
    }
    paintStatus(p);
}

void MprWindow::refreshPaneImage(MprPlane plane, const PixelRect& rect) {
    PaneCache& c = panes_[size_t(plane)];
    const int32_t cut = cutOf(state_.mprView, plane);
    // The cache is hit only when all six keys match and an image exists. Moving the cursor along
    // this plane's through axis changes `cut` and forces a new render.
    if (c.rect == rect && c.cut == cut && c.build == state_.volume.buildId &&
        c.maskGeneration == state_.mask.generation && c.tableVersion == tableVersion_ && !c.image.isNull())
        return;
    // The QImage is reallocated only when its size changes; otherwise renderMprPlane overwrites
    // its pixels.
    if (c.image.width() != rect.width || c.image.height() != rect.height)
        c.image = QImage(rect.width, rect.height, QImage::Format_RGB32);
    // The stride is given in 32-bit pixels: bytesPerLine / 4, since RGB32 rows may carry padding
    // beyond width × 4 bytes.
    renderMprPlane(state_.volume, state_.mask, plane, state_.mprView.cursor, *table_, rect.width, rect.height,
                   reinterpret_cast<uint32_t*>(c.image.bits()), size_t(c.image.bytesPerLine() / 4));
    // The keys are stored after rendering, so the next paint with the same inputs returns early.
    c.rect = rect;
    c.cut = cut;
    c.build = state_.volume.buildId;
    c.maskGeneration = state_.mask.generation;
    c.tableVersion = tableVersion_;
}

void MprWindow::paintPane(QPainter& p, MprPlane plane) {
    const PixelRect pane = paneRect(plane);
    // `pane` is the whole pane area and `r` is the image inside it. The crosshair spans the pane,
    // while the image is drawn only at `r`.
    const PixelRect r = mprImageRect(state_.volume, plane, pane);
    // An empty image rectangle skips the image, crosshair and measurements, but the title is still
    // drawn.
    if (r.width > 0 && r.height > 0) {
        refreshPaneImage(plane, r);
        p.drawImage(r.left, r.top, panes_[size_t(plane)].image);
        int32_t cx = 0, cy = 0;
        mprCrosshairPoint(state_.volume, plane, r, state_.mprView.cursor, cx, cy);
        p.setPen(QPen(kCrosshair, 1));
        // The lines run to pane.left + width − 1 and pane.top + height − 1, the last pixel inside
        // the pane.
        p.drawLine(pane.left, cy, pane.left + pane.width - 1, cy);
        p.drawLine(cx, pane.top, cx, pane.top + pane.height - 1);
        paintMeasurements(p, plane, r);
        // The drag preview appears only in the pane where the drag started.
        if (drag_.active && drag_.pane == plane) paintLiveMeasurement(p, r);
    }
    // The title is drawn last, over the image and crosshair. Its baseline is the pane top + 4 +
    // ascent, so the glyph tops sit 4 pixels below the pane's top edge.
    p.setPen(colours_.dimText);
    p.drawText(QPoint(pane.left + 6, pane.top + 4 + p.fontMetrics().ascent()),
               QString::fromLatin1(kPaneTitles[int(plane)]));
}

// Points are stored as fractions of the image rectangle, so measurements follow resizes. Every
// label uses the toolbar colour as its background.
void MprWindow::paintMeasurements(QPainter& p, MprPlane plane, const PixelRect& r) {
    p.setPen(QPen(kMeasure, 1));
    p.setBrush(Qt::NoBrush);
    for (const MprMeasurement& m : measurements_) {
        if (m.pane != plane) continue;
        const QString text = QString::fromStdString(m.label);
        // points[0] is read for every tool. Length, ellipse and rectangle also use points[1], and
        // angle uses points[1] and points[2].
        const QPointF a = screenOf(r, m.points[0]);
        switch (m.tool) {
        case MprTool::length: {
            const QPointF b = screenOf(r, m.points[1]);
            p.drawLine(a, b);
            endCircle(p, a);
            endCircle(p, b);
            // The label is anchored 4 pixels above the segment's midpoint. For example, endpoints
            // (10,20) and (30,40) give an anchor of (20,26), with the label's bottom edge on it.
            label(p, text, QPointF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 - 4),
                  Qt::AlignHCenter | Qt::AlignBottom, colours_.toolbar);
            break;
        }
        case MprTool::angle: {
            const QPointF b = screenOf(r, m.points[1]), c = screenOf(r, m.points[2]);
            p.drawLine(a, b);
            p.drawLine(b, c);
            for (QPointF q : {a, b, c}) endCircle(p, q);
            // The angle's label sits over the vertex `b`, the middle point.
            label(p, text, QPointF(b.x(), b.y() - 4), Qt::AlignHCenter | Qt::AlignBottom, colours_.toolbar);
            break;
        }
        case MprTool::ellipse:
        case MprTool::rectangle: {
            // normalized() gives a positive width and height whichever way the corners lie.
            const QRectF box = QRectF(a, screenOf(r, m.points[1])).normalized();
            if (m.tool == MprTool::ellipse)
                p.drawEllipse(box);
            else
                p.drawRect(box);
            // The label is centred 10 pixels below the box and hangs downward from there.
            label(p, text, QPointF(box.center().x(), box.bottom() + 10), Qt::AlignHCenter | Qt::AlignTop,
                  colours_.toolbar);
            break;
        }
        case MprTool::probe:
            endCircle(p, a);
            p.drawLine(a - QPointF(5, 0), a + QPointF(5, 0));
            p.drawLine(a - QPointF(0, 5), a + QPointF(0, 5));
            label(p, text, QPointF(a.x(), a.y() - 12), Qt::AlignHCenter | Qt::AlignBottom, colours_.toolbar);
            break;
        }
    }
}

// Only length, ellipse and rectangle have a preview, and only length shows a value. That value is
// measured live from the drag's fractional points in its own pane.
void MprWindow::paintLiveMeasurement(QPainter& p, const PixelRect& r) {
    if (tool_ != MprTool::length && tool_ != MprTool::ellipse && tool_ != MprTool::rectangle) return;
    const QPointF a = screenOf(r, drag_.start), b = screenOf(r, drag_.current);
    p.setPen(QPen(kMeasure, 1));
    p.setBrush(Qt::NoBrush);
    if (tool_ == MprTool::length) {
        p.drawLine(a, b);
        endCircle(p, a);
        endCircle(p, b);
        const double mm =
            mprLengthMm(state_.volume, drag_.pane, state_.mprView.cursor, drag_.start, drag_.current);
        // The live label is centred on the exact midpoint, without the 4-pixel lift that stored
        // lengths get.
        label(p, formatText("measMm", mm), (a + b) / 2, Qt::AlignHCenter | Qt::AlignBottom, colours_.toolbar);
    } else if (tool_ == MprTool::ellipse) {
        p.drawEllipse(QRectF(a, b).normalized());
    } else {
        p.drawRect(QRectF(a, b).normalized());
    }
}

void MprWindow::paintBrushOutline(QPainter& p) {
    // A negative hover_.x means the pointer is outside the window.
    if (!state_.brush.brushOn || measureOn_ || hover_.x() < 0) return;
    // The pane is chosen from the x coordinate alone; the containment test below then rejects
    // points outside its image.
    const MprPlane plane = paneAt(hover_.x());
    const PixelRect r = imageRect(plane);
    if (r.width <= 0 || !toQRect(r).contains(hover_)) return;
    const double rad = state_.brush.brushRadius;
    // The radius in voxels is scaled by pixels per voxel on each axis. For example, radius 5 on a
    // 400-pixel width showing 200 voxels gives rx = 10. max(1, …) prevents division by zero.
    const double rx = rad * r.width / std::max(1, mprAcross(state_.volume, plane, r.width).voxels);
    const double ry = rad * r.height / std::max(1, mprDown(state_.volume, plane, r.height).voxels);
    p.setPen(QPen(colours_.accent, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(hover_), rx, ry);
}

void MprWindow::paintStatus(QPainter& p) {
    const QRect strip(0, height() - kStatusHeight, width(), kStatusHeight);
    // The strip is filled even when it carries no text.
    p.fillRect(strip, colours_.toolbar);
    // With nothing to report, an empty mask's hint: in the strip, never over an image.
    QString text = statusText();
    if (text.isEmpty() && state_.volume.hasVoxels() && state_.mask.count == 0) text = textOf("mprEmptyHint");
    if (text.isEmpty()) return;
    p.setPen(colours_.dimText);
    // The text is inset 8 pixels and elided on the right, so it stays on one line within the
    // strip.
    const QRect box = strip.adjusted(8, 0, -8, 0);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace vel
