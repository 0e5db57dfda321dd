/*
 * Builds each toolbar icon as Qt painter paths on a 24 × 24 grid and draws them. outline picks a
 * shape for each icon number, mostly from small helpers that add lines, circles, arrow heads and
 * arcs to a path, and iconFill gives the few parts painted solid. drawIcon maps both paths into
 * the target box, strokes the outline, then fills the solid part in the same colour, so the two
 * paths share coordinates and must be designed together.
 */
#include "ui/toolbar_icons.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <initializer_list>

namespace vel {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Side of the design square; drawIcon scales by box size over this, so a 48-pixel box doubles
// every coordinate.
constexpr double kGrid = 24.0;

// Joins the points in order with straight segments as a new subpath; the list must hold at least
// one point, since the first is read unchecked. closed adds the segment back to the start.
void polyline(QPainterPath& path, std::initializer_list<QPointF> points, bool closed = false) {
    const QPolygonF poly(points);
    path.moveTo(poly.front());
    for (qsizetype i = 1; i < poly.size(); ++i) path.lineTo(poly[i]);
    if (closed) path.closeSubpath();
}

void line(QPainterPath& path, double x1, double y1, double x2, double y2) {
    polyline(path, {{x1, y1}, {x2, y2}});
}

void circle(QPainterPath& path, double cx, double cy, double r) { path.addEllipse(QPointF(cx, cy), r, r); }

// A head at `tip` for a shaft that arrives along `angle` (radians, screen coordinates).
void arrowHead(QPainterPath& path, QPointF tip, double angle, double length = 3.5) {
    // The barbs lie 0.65 radians (about 37°) either side of the reversed shaft direction. For the
    // export arrow (tip (12, 4), angle −π/2, length 4.5) they end near (14.7, 7.6) and (9.3, 7.6),
    // below the tip.
    const double spread = 0.65;
    const QPointF a = tip - length * QPointF(std::cos(angle - spread), std::sin(angle - spread));
    const QPointF b = tip - length * QPointF(std::cos(angle + spread), std::sin(angle + spread));
    polyline(path, {a, tip, b});
}

// A circular arc about (12, 12) going counter-clockwise on screen, ending in an arrow head.
void arcArrow(QPainterPath& path, double r, double startDeg, double sweepDeg) {
    const QRectF box(12 - r, 12 - r, 2 * r, 2 * r);
    path.arcMoveTo(box, startDeg);
    path.arcTo(box, startDeg, sweepDeg);
    // Qt measures arc angles in degrees counter-clockwise from three o'clock with y pointing up,
    // so the tip flips the sine into screen y, and the travel direction there, (−sin, −cos), gives
    // the head's angle. For the rotate icon, r 7.5 and 60° + 270° end at 330°: tip (18.5, 15.75),
    // heading right and up.
    const double end = (startDeg + sweepDeg) * kPi / 180.0;
    const QPointF tip(12 + r * std::cos(end), 12 - r * std::sin(end));
    arrowHead(path, tip, std::atan2(-std::cos(end), -std::sin(end)));
}

// Two fully rounded links (corner radius equals half the 6.4 height) turned −45° so they rise to
// the upper right, centred on the diagonal x + y = 24 and joined by a short bar along it.
QPainterPath chainLinks() {
    QPainterPath link;
    link.addRoundedRect(QRectF(-5.5, -3.2, 11, 6.4), 3.2, 3.2);
    QPainterPath path;
    line(path, 9.6, 14.4, 14.4, 9.6);
    for (const QPointF centre : {QPointF(7.6, 16.4), QPointF(16.4, 7.6)}) {
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(-45);
        path.addPath(t.map(link));
    }
    return path;
}

// The whole top ellipse and two sides, then only the lower halves of two more ellipses (180°
// sweeping through 270°, the bottom) as the front edges of the middle and bottom rings.
QPainterPath cylinder() {
    QPainterPath path;
    path.addEllipse(QRectF(5, 3.5, 14, 5));
    line(path, 5, 6, 5, 18);
    line(path, 19, 6, 19, 18);
    path.arcMoveTo(QRectF(5, 9.5, 14, 5), 180);
    path.arcTo(QRectF(5, 9.5, 14, 5), 180, 180);
    path.arcMoveTo(QRectF(5, 15.5, 14, 5), 180);
    path.arcTo(QRectF(5, 15.5, 14, 5), 180, 180);
    return path;
}

QPainterPath ruler() {
    QPainterPath path;
    polyline(path, {{3, 15.5}, {15.5, 3}, {21, 8.5}, {8.5, 21}}, true);
    // Ticks sit at one fifth to four fifths of the edge from (3, 15.5) to (15.5, 3) and point
    // inward at right angles to it; odd ones are 2.2 long, even ones 3.4. The second tick runs
    // from (8, 10.5) to about (10.4, 12.9).
    const double inward = std::sqrt(0.5);
    for (int i = 1; i <= 4; ++i) {
        const double t = i / 5.0, len = i % 2 ? 2.2 : 3.4;
        const QPointF at(3 + 12.5 * t, 15.5 - 12.5 * t);
        line(path, at.x(), at.y(), at.x() + len * inward, at.y() + len * inward);
    }
    return path;
}

QPainterPath helpMark() {
    QPainterPath path;
    circle(path, 12, 12, 8.5);
    // The hook of the question mark; its dot is the filled circle in iconFill.
    path.moveTo(9.4, 9.6);
    path.cubicTo(9.4, 7.0, 14.6, 7.0, 14.6, 9.8);
    path.cubicTo(14.6, 11.6, 12, 11.8, 12, 14.0);
    return path;
}

QPainterPath outline(int icon) {
    QPainterPath p;
    // Unknown numbers fall to the default and give an empty path. Icons built by a helper return
    // it directly; the window and cine icons draw only a ring here and get their solid part from
    // iconFill.
    switch (icon) {
    case iconMenu:
        for (double y : {7.0, 12.0, 17.0}) line(p, 5, y, 19, y);
        break;
    case iconOpen:
        polyline(p, {{3, 6.5}, {9, 6.5}, {11, 8.5}, {21, 8.5}, {21, 19}, {3, 19}}, true);
        line(p, 3, 11.5, 21, 11.5);
        break;
    case iconDisc:
        circle(p, 12, 12, 8.5);
        circle(p, 12, 12, 2.5);
        p.arcMoveTo(QRectF(6.5, 6.5, 11, 11), 100);
        p.arcTo(QRectF(6.5, 6.5, 11, 11), 100, 70);
        break;
    case iconLink:
        return chainLinks();
    case iconPacs:
        return cylinder();
    case iconExport:
        polyline(p, {{4, 14}, {4, 19.5}, {20, 19.5}, {20, 14}});
        line(p, 12, 15, 12, 4);
        arrowHead(p, {12, 4}, -kPi / 2, 4.5);
        break;
    case iconPrint:
        polyline(p, {{7, 9}, {7, 4}, {17, 4}, {17, 9}});
        p.addRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.addRect(QRectF(7, 14, 10, 6));
        break;
    case iconLayout:
        p.addRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        line(p, 12, 4, 12, 20);
        line(p, 4, 12, 20, 12);
        break;
    case iconSync:
        // Two 140° arcs half a turn apart, leaving 40° gaps, so the icon looks the same turned by
        // 180°.
        arcArrow(p, 7, 20, 140);
        arcArrow(p, 7, 200, 140);
        break;
    case iconAnnotations:
        polyline(p,
                 {{6, 5},
                  {18, 5},
                  {20, 7},
                  {20, 14},
                  {18, 16},
                  {13, 16},
                  {8.5, 20},
                  {9, 16},
                  {6, 16},
                  {4, 14},
                  {4, 7}},
                 true);
        line(p, 8, 9, 16, 9);
        line(p, 8, 12.5, 13, 12.5);
        break;
    case iconFrames:
        p.addRoundedRect(QRectF(7.5, 3.5, 13, 13), 1.5, 1.5);
        polyline(p, {{3.5, 7.5}, {3.5, 20.5}, {16.5, 20.5}});
        break;
    case iconWindow:
        circle(p, 12, 12, 8);
        break;
    case iconPan:
        line(p, 12, 3, 12, 21);
        line(p, 3, 12, 21, 12);
        arrowHead(p, {12, 3}, -kPi / 2);
        arrowHead(p, {12, 21}, kPi / 2);
        arrowHead(p, {3, 12}, kPi);
        arrowHead(p, {21, 12}, 0);
        break;
    case iconZoom:
        circle(p, 10.5, 10.5, 6.5);
        line(p, 15.3, 15.3, 20.5, 20.5);
        line(p, 7.5, 10.5, 13.5, 10.5);
        line(p, 10.5, 7.5, 10.5, 13.5);
        break;
    case iconMeasure:
        return ruler();
    case iconRotate:
        arcArrow(p, 7.5, 60, 270);
        break;
    case iconCine:
        circle(p, 12, 12, 8.5);
        break;
    case iconMpr:
        p.addRoundedRect(QRectF(3, 4, 11, 16), 1.5, 1.5);
        p.addRoundedRect(QRectF(16, 4, 5, 7), 1.2, 1.2);
        p.addRoundedRect(QRectF(16, 13, 5, 7), 1.2, 1.2);
        line(p, 8.5, 6.5, 8.5, 17.5);
        line(p, 5, 12, 12, 12);
        break;
    case icon3d:
        polyline(p, {{12, 3}, {20, 7.5}, {20, 16.5}, {12, 21}, {4, 16.5}, {4, 7.5}}, true);
        polyline(p, {{4, 7.5}, {12, 12}, {20, 7.5}});
        line(p, 12, 12, 12, 21);
        break;
    case iconFusion:
        circle(p, 9, 12, 6);
        circle(p, 15, 12, 6);
        break;
    case iconSubtract:
        p.addRoundedRect(QRectF(8.5, 8.5, 12.5, 12.5), 2, 2);
        polyline(p, {{3.5, 15}, {3.5, 5.5}, {5.5, 3.5}, {15, 3.5}});
        line(p, 11.5, 14.75, 18, 14.75);
        break;
    case iconHelp:
        return helpMark();
    case iconScreen:
        polyline(p, {{4, 9}, {4, 4}, {9, 4}});
        polyline(p, {{15, 4}, {20, 4}, {20, 9}});
        polyline(p, {{20, 15}, {20, 20}, {15, 20}});
        polyline(p, {{9, 20}, {4, 20}, {4, 15}});
        break;
    case iconCaret:
        polyline(p, {{6, 9.5}, {12, 15.5}, {18, 9.5}});
        break;
    case iconArrowUp:
        polyline(p, {{6, 15}, {12, 9}, {18, 15}});
        break;
    case iconArrowDown:
        polyline(p, {{6, 9}, {12, 15}, {18, 9}});
        break;
    case iconBrowse:
        polyline(p, {{6, 3}, {6, 19}, {10, 15.5}, {12.8, 21}, {15.3, 19.8}, {12.6, 14.5}, {18, 14.5}}, true);
        break;
    case iconAngle:
        polyline(p, {{20, 19}, {5, 19}, {15, 5}});
        // The arc is centred on the vertex (5, 19) with radius 7 and sweeps 54.5°, the slope of
        // the arm to (15, 5): atan(14 / 10) ≈ 54.5°.
        p.arcMoveTo(QRectF(-2, 12, 14, 14), 0);
        p.arcTo(QRectF(-2, 12, 14, 14), 0, 54.5);
        break;
    case iconCobb:
        line(p, 4, 10, 12, 3);
        line(p, 4, 14, 12, 21);
        line(p, 8, 6.5, 16.75, 16.5);
        line(p, 8, 17.5, 16.75, 7.5);
        break;
    case iconEllipse:
        p.addEllipse(QRectF(3.5, 6, 17, 12));
        break;
    case iconRect:
        p.addRect(QRectF(4, 6, 16, 12));
        break;
    case iconArrowTool:
        line(p, 5, 19, 19, 5);
        polyline(p, {{11, 5}, {19, 5}, {19, 13}});
        break;
    case iconProbe:
        circle(p, 12, 9, 5);
        line(p, 12, 14, 12, 21);
        break;
    case iconText:
        polyline(p, {{5, 6.5}, {5, 4}, {19, 4}, {19, 6.5}});
        line(p, 12, 4, 12, 20);
        line(p, 9, 20, 15, 20);
        break;
    case iconEraser:
        polyline(p, {{3.8, 14.2}, {13.5, 4.5}, {20, 11}, {11, 20}, {9.6, 20}}, true);
        line(p, 8.7, 9.3, 15.2, 15.8);
        line(p, 11, 20, 20, 20);
        break;
    case iconCrosshair:
        circle(p, 12, 12, 6.5);
        line(p, 12, 2.5, 12, 8.5);
        line(p, 12, 15.5, 12, 21.5);
        line(p, 2.5, 12, 8.5, 12);
        line(p, 15.5, 12, 21.5, 12);
        break;
    default:
        break;
    }
    return p;
}

} // namespace

QPainterPath iconOutline(int icon) { return outline(icon); }

QPainterPath iconFill(int icon) {
    QPainterPath p;
    switch (icon) {
    // Left half of the ring's disc: from its top (12, 4) an arc of 180° counter-clockwise down the
    // left side, closed by the vertical diameter.
    case iconWindow:
        p.moveTo(12, 4);
        p.arcTo(QRectF(4, 4, 16, 16), 90, 180);
        p.closeSubpath();
        break;
    case iconCine:
        polyline(p, {{10, 8.2}, {16.2, 12}, {10, 15.8}}, true);
        break;
    case iconHelp:
        circle(p, 12, 17, 1.15);
        break;
    case iconProbe:
        circle(p, 12, 9, 1.4);
        break;
    default:
        break;
    }
    return p;
}

void drawIcon(QPainter& p, int icon, const QRectF& box, const QColor& color, double stroke) {
    QTransform t;
    t.translate(box.left(), box.top());
    // The paths are mapped through this transform rather than set on the painter, so the pen stays
    // stroke pixels wide whatever the box size.
    t.scale(box.width() / kGrid, box.height() / kGrid);
    // Restored at the end, so the caller's pen, brush and render hints come back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t.map(iconOutline(icon)));
    const QPainterPath fill = iconFill(icon);
    // The solid part goes on after the outline, without a pen, in the same colour.
    if (!fill.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(t.map(fill));
    }
    p.restore();
}

} // namespace vel
