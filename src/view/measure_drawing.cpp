/*
 * Turns each measurement record's image-space points into screen points through the pane's
 * toScreen function, draws the figure for its tool type, and places the label at the anchor point
 * that drawFigure returns. drawMeasurements sets one pen, font and antialiasing state for all
 * records on the pane's series and frame, then draws the editor's pending record over them.
 * Rubber-band tools show their placed points plus a dashed segment to the hover point. Drag tools
 * get a temporary copy completed with the hover point and its result recomputed, so the label
 * follows the mouse. Nothing here changes the editor.
 */
#include "view/measure_drawing.h"

#include "load/text_table.h"
#include "view/measure_results.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr int kHandleSize = 6;
constexpr double kArrowBarbPx = 10.0;
constexpr double kArrowBarbRad = 0.4;
constexpr double kCrossPx = 8.0;

QString areaLabel(const MeasureRecord& rec) {
    return QString::asprintf(lookupText("measArea"), rec.value, rec.value2);
}

QPointF screenPoint(const PaneTarget& pane, double ix, double iy) {
    double sx = 0, sy = 0;
    pane.toScreen(ix, iy, sx, sy);
    return {sx, sy};
}

QPolygonF screenPoints(const PaneTarget& pane, const MeasureRecord& rec) {
    QPolygonF pts;
    // At most kMeasureMaxPoints points are read, whatever the record's count.
    for (int i = 0; i < std::min(rec.count, kMeasureMaxPoints); ++i)
        pts << screenPoint(pane, rec.x[i], rec.y[i]);
    return pts;
}

void drawHandles(QPainter& p, const QPolygonF& pts, int upTo, const QColor& colour) {
    for (int i = 0; i < std::min<int>(upTo, int(pts.size())); ++i)
        p.fillRect(
            QRectF(pts[i].x() - kHandleSize / 2.0, pts[i].y() - kHandleSize / 2.0, kHandleSize, kHandleSize),
            colour);
}

void drawCross(QPainter& p, QPointF c) {
    p.drawLine(QPointF(c.x() - kCrossPx, c.y()), QPointF(c.x() + kCrossPx, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - kCrossPx), QPointF(c.x(), c.y() + kCrossPx));
}

void drawArrowHead(QPainter& p, QPointF from, QPointF to) {
    // `dir` points from the tip back toward the tail, so barbs turned ±0.4 rad fold back along the
    // shaft. For a rightward arrow, dir = π, and the barbs land about 9.2 px left of the tip and
    // 3.9 px above and below it, truncated to whole pixels.
    const double dir = std::atan2(from.y() - to.y(), from.x() - to.x());
    auto barb = [&](double turn) {
        return QPointF(std::trunc(to.x() + kArrowBarbPx * std::cos(dir + turn)),
                       std::trunc(to.y() + kArrowBarbPx * std::sin(dir + turn)));
    };
    const QPointF head[3] = {to, barb(-kArrowBarbRad), barb(kArrowBarbRad)};
    p.drawPolyline(head, 3);
}

void drawLabel(QPainter& p, QPointF anchor, const QString& text) {
    if (text.isEmpty()) return;
    // The label sits 8 px right of the anchor, in a box from 18 px above it to 2 px below, up to
    // 292 px wide, centred vertically.
    const QRectF box(QPointF(anchor.x() + 8, anchor.y() - 18), QPointF(anchor.x() + 300, anchor.y() + 2));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Figure and handles of one record; the anchor of its label goes to `anchor`.
QPointF drawFigure(QPainter& p, const MeasureRecord& rec, const QPolygonF& pts, const QColor& colour,
                   bool closed) {
    const int n = int(pts.size());
    // Every case below reads pts[0] or pts[n - 1], so an empty list returns before the switch.
    if (n == 0) return {};
    switch (rec.type) {
    case toolLength:
        // Only the first two points are drawn for a length, and the anchor is the last of them.
        p.drawPolyline(pts.data(), std::min(n, 2));
        drawHandles(p, pts, 2, colour);
        return pts[std::min(n, 2) - 1];
    case toolAngle:
    case toolCobb:
        // An angle joins 0–1 and 1–2 at a shared vertex. A Cobb angle draws two separate lines,
        // 0–1 and 2–3.
        if (n >= 2) p.drawLine(pts[0], pts[1]);
        if (rec.type == toolAngle && n >= 3) p.drawLine(pts[1], pts[2]);
        if (rec.type == toolCobb && n >= 4) p.drawLine(pts[2], pts[3]);
        drawHandles(p, pts, 4, colour);
        return pts[n - 1];
    case toolEllipse:
    case toolRect: {
        // The box spans the first two points in either order. A single point gives a zero-size
        // box, and the label goes at the bottom-right corner.
        const QRectF box = n >= 2 ? QRectF(pts[0], pts[1]).normalized() : QRectF(pts[0], pts[0]);
        if (rec.type == toolEllipse)
            p.drawEllipse(box);
        else
            p.drawRect(box);
        return box.bottomRight();
    }
    case toolArrow:
        if (n >= 2) {
            p.drawLine(pts[0], pts[1]);
            drawArrowHead(p, pts[0], pts[1]);
        }
        return pts[std::min(n, 2) - 1];
    case toolProbe:
    case toolCursor3d:
        drawCross(p, pts[0]);
        return pts[0];
    case toolFreehand:
        p.drawPolyline(pts);
        return pts[n - 1];
    case toolText:
        return pts[0];
    case toolClosedPolygon:
        // `closed` is false for the record in progress, so an unfinished closed polygon shows as
        // an open path.
        if (closed)
            p.drawPolygon(pts);
        else
            p.drawPolyline(pts);
        drawHandles(p, pts, n, colour);
        return pts[0];
    case toolOpenPolygon:
    case toolDeviation:
        // A deviation draws at most three points but anchors its label at the second.
        p.drawPolyline(pts.data(), rec.type == toolDeviation ? std::min(n, 3) : n);
        drawHandles(p, pts, n, colour);
        return rec.type == toolDeviation ? pts[std::min(n, 2) - 1] : pts[n - 1];
    default:
        return pts[0];
    }
}

// Tools built click by click, whose in-progress figure shows a dashed segment to the mouse.
bool drawnWithRubberBand(int type) {
    return type == toolAngle || type == toolCobb || type == toolClosedPolygon || type == toolOpenPolygon ||
           type == toolDeviation;
}

void drawInProgress(QPainter& p, const MeasureEditor& editor, const PaneTarget& pane,
                    const MeasureLook& look) {
    MeasureRecord rec = editor.inProgress();
    // Only a pending record on this pane's image with at least one point is drawn.
    if (rec.series != pane.series || rec.frame != pane.frame || rec.count < 1) return;
    const QPointF hover = screenPoint(pane, editor.hoverX(), editor.hoverY());
    if (drawnWithRubberBand(rec.type)) {
        const QPolygonF pts = screenPoints(pane, rec);
        drawFigure(p, rec, pts, look.colour, false);
        if (!editor.hoverShown()) return;
        QPen dashed = p.pen();
        dashed.setStyle(Qt::DashLine);
        p.setPen(dashed);
        // The dashed segment runs from the last placed point to the mouse. A closed polygon also
        // previews its closing edge once it has two points.
        p.drawLine(pts.last(), hover);
        if (rec.type == toolClosedPolygon && rec.count >= 2) p.drawLine(hover, pts.first());
        return;
    }
    const bool followsHover =
        rec.type == toolLength || rec.type == toolEllipse || rec.type == toolRect || rec.type == toolArrow;
    // Drag tools still at one point borrow the mouse as their second point. Freehand appends the
    // mouse as an extra point while there is room.
    if (followsHover && rec.count == 1) {
        rec.x[1] = float(editor.hoverX()), rec.y[1] = float(editor.hoverY()), rec.count = 2;
    } else if (rec.type == toolFreehand && rec.count < kMeasureMaxPoints) {
        rec.x[rec.count] = float(editor.hoverX()), rec.y[rec.count] = float(editor.hoverY()), ++rec.count;
    }
    // The result is recomputed on this copy only, and only when the pane has an image.
    if (pane.image) computeResult(*pane.image, rec);
    // Arrow labels come from rec.label, which is emptied here, so an arrow in progress shows no
    // text.
    if (rec.type == toolArrow) rec.label[0] = 0;
    const QPointF anchor = drawFigure(p, rec, screenPoints(pane, rec), look.colour, false);
    drawLabel(p, anchor, measureLabel(rec));
}

} // namespace

PaneTarget paneTarget(const PaneGeometry& g) {
    PaneTarget t{g.image, int32_t(g.seriesId), g.frame, nullptr};
    // The geometry is captured by value, so the mapping stays as it was when paneTarget was
    // called.
    t.toScreen = [g](double ix, double iy, double& sx, double& sy) {
        const PointF s = imageToScreen(g, ix, iy);
        sx = s.x, sy = s.y;
    };
    return t;
}

QString measureLabel(const MeasureRecord& rec) {
    switch (rec.type) {
    case toolLength:
    case toolFreehand:
    case toolOpenPolygon:
        return QString::asprintf(lookupText("measMm"), rec.value);
    case toolAngle:
    case toolCobb:
        // Angles show one decimal in degrees, and probes show one decimal in HU.
        return QString::asprintf("%.1f°", rec.value);
    case toolEllipse:
    case toolRect:
    case toolClosedPolygon:
        return areaLabel(rec);
    case toolProbe:
        return QString::asprintf("%.1f HU", rec.value);
    case toolDeviation:
        return QString::asprintf(lookupText("measDev"), rec.value);
    case toolArrow:
    case toolText:
    case toolCursor3d:
        // Arrow, text and 3D-cursor labels are the UTF-16 text stored in the record.
        return QString::fromUtf16(rec.label);
    default:
        return {};
    }
}

void drawMeasurements(QPainter& p, const MeasureEditor& editor, const PaneTarget& pane,
                      const MeasureLook& look, bool measurementsHidden, bool annotationsShown) {
    // Nothing is drawn when the pane has no image-to-screen mapping.
    if (measurementsHidden || !annotationsShown || !pane.toScreen) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look.colour, 2));
    p.setBrush(Qt::NoBrush);
    p.setFont(look.font);
    p.setBackgroundMode(Qt::TransparentMode);
    for (const MeasureRecord& rec : editor.records()) {
        if (rec.series != pane.series || rec.frame != pane.frame) continue;
        const QPointF anchor = drawFigure(p, rec, screenPoints(pane, rec), look.colour, true);
        drawLabel(p, anchor, measureLabel(rec));
    }
    // The pending record is drawn last, over the finished ones.
    if (editor.pending()) drawInProgress(p, editor, pane, look);
    p.restore();
}

} // namespace vel
