/*
 * Paints everything drawn over the images with QPainter, in separate passes so that later passes
 * draw on top of earlier ones. drawOverlays first draws every pane's frame, then every pane's mask
 * overlay, then the drag feedback and the cross-reference lines once for the whole viewport. The
 * last pass covers only panes that show an image and draws their corner texts, measurements and
 * plane label. Every pass gets its rectangles and mappings from the pane geometry functions and
 * only reads the Viewer, whose switches decide what is drawn.
 */
#include "view/overlays.h"

#include "dicom/charset.h"
#include "load/text_table.h"
#include "view/cross_reference.h"
#include "view/mask_overlay.h"
#include "view/measure_drawing.h"
#include "view/pane_geometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdio>

namespace vel {

namespace {

// Cap, in UTF-16 units, on the patient and series names shown in the corner.
constexpr size_t kNameUnits = 127;

// Strips the trailing spaces and zero bytes that pad DICOM text; a value made only of padding
// gives an empty QString, which the caller treats as no name.
QString fromRaw(const std::string& raw) {
    size_t end = raw.find_last_not_of(std::string(" \0", 2));
    return end == std::string::npos ? QString() : QString::fromUtf8(raw.data(), qsizetype(end + 1));
}

QRect qrect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// A one-pixel frame just inside the rectangle, filled rather than stroked so that the raster and the
// OpenGL paint engines put it on the same pixels.
void frameRect(QPainter& p, const QRect& r, const QColor& c) {
    // QRect's bottom() and right() are the last pixel rows and columns inside the rectangle, so
    // all four strips lie within r.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

// One line of text cut with an ellipsis to the box's width.
void textLine(QPainter& p, const QRect& box, const QString& text, int flags) {
    QString shown = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, box.width());
    p.drawText(box, flags | Qt::TextSingleLine, shown);
}

void drawPaneFrame(QPainter& p, const Viewer& v, const ShellStyle& style, const Rect& r, int pane) {
    // A pane with no series gets only the drop hint and no frame.
    if (paneSeriesIndex(v.view, v.series, pane) < 0) {
        p.setPen(style.dimText);
        p.setFont(style.ui12);
        p.drawText(qrect(r), Qt::AlignCenter, QString::fromUtf8(lookupText("dropCell")));
        return;
    }
    if (pane == v.view.activePane) {
        frameRect(p, qrect(r), style.accent);
        // The second frame, one pixel outside the first, makes the active pane's border two pixels
        // thick.
        frameRect(p, qrect(r).adjusted(-1, -1, 1, 1), style.accent);
    } else {
        frameRect(p, qrect(r), style.border);
    }
}

void drawDragFeedback(QPainter& p, const Viewer& v, const ShellStyle& style, int width, int height) {
    // The hit test uses a rectangle at the origin, so the drag coordinates are taken as
    // viewport-relative.
    int pane = hitTestPane(v.view.layout, Rect{0, 0, width, height}, v.drag.x, v.drag.y);
    if (pane >= 0) {
        Rect r = paneRect(v.view.layout, width, height, pane);
        // The target outline is drawn three pixels outside the pane and is two pixels thick.
        QRect outer = qrect(r).adjusted(-3, -3, 3, 3);
        frameRect(p, outer, style.accent);
        frameRect(p, outer.adjusted(1, 1, -1, -1), style.accent);
    }
    // The series label box sits 14 pixels below and to the right of the pointer and is 236 × 26
    // pixels.
    QRect box(QPoint(v.drag.x + 14, v.drag.y + 14), QPoint(v.drag.x + 250, v.drag.y + 40));
    p.setPen(QColor(128, 128, 128));
    p.setBrush(style.panel);
    p.drawRect(box);
    p.setPen(style.text);
    p.setFont(style.ui13);
    textLine(p, box.adjusted(4, 0, -4, 0), QString::fromStdString(seriesLabel(v, v.drag.series)),
             Qt::AlignCenter);
}

void drawCornerTexts(QPainter& p, const Viewer& v, const ShellStyle& style, const PaneGeometry& g, int pane,
                     double k) {
    const Rect& r = g.rect;
    const DicomImage& img = *g.image;
    const Series& s = v.series[size_t(g.series)];
    // The line height scales with DPI; dpiScale 1.5 gives 30 pixels.
    int h = int(std::lround(20 * k));
    p.setFont(style.mono14);
    p.setPen(style.overlayText);
    // The left column starts 22 scaled pixels plus 4 below the pane top, which puts it below the
    // plane label drawn near the same left edge.
    int top = r.top + int(std::lround(22 * k)) + 4;
    QRect left(r.left + 8, top, 252, h);
    textLine(p, left, QString("Im: %1/%2").arg(g.frame + 1).arg(s.images.size()),
             Qt::AlignLeft | Qt::AlignTop);
    // The series number shown is the list position plus one, not the series' id.
    textLine(p, left.translated(0, h), QString("Se: %1").arg(g.series + 1), Qt::AlignLeft | Qt::AlignTop);

    // The name is decoded with the image's character set, stripped of padding, then cut to
    // kNameUnits.
    QString name = fromRaw(dicomTextToUtf8(img.patientName, img.specificCharacterSet)).left(int(kNameUnits));
    // Both the anonymised switch and an empty name show the placeholder.
    if (v.switches.anonymised || name.isEmpty()) name = "ANONYMIZED";
    QRect right(r.right - 330, r.top + 4, 322, h);
    textLine(p, right, name, Qt::AlignRight | Qt::AlignTop);
    textLine(p, right.translated(0, h),
             QString::fromUtf8(s.name.data(), qsizetype(s.name.size())).left(int(kNameUnits)),
             Qt::AlignRight | Qt::AlignTop);

    WindowValues w = effectiveWindow(v.view, pane);
    char wl[64];
    std::snprintf(wl, sizeof wl, "WL: %.0f  WW: %.0f", double(w.center), double(w.width));
    p.setPen(style.measure);
    // The bottom block holds two lines above the pane's bottom edge; the thickness line appears
    // only when the thickness is positive.
    QRect bottom(r.left + 8, r.bottom - 2 * h - 4, 332, h);
    textLine(p, bottom, wl, Qt::AlignLeft | Qt::AlignTop);
    if (img.sliceThickness > 0) {
        char t[32];
        std::snprintf(t, sizeof t, "T: %.1fmm", double(img.sliceThickness));
        textLine(p, bottom.translated(0, h), t, Qt::AlignLeft | Qt::AlignTop);
    }
}

void drawCrossReference(QPainter& p, const Viewer& v, const ShellStyle& style, int width, int height) {
    // Lines are drawn only when the switch is on and the 3D cursor holds a valid point.
    if (!v.switches.crossReference || !v.cursor3d.valid) return;
    p.setPen(QPen(style.measure, 1));
    for (const CrossLines& l : crossReferenceLines(v.view, v.series, width, height, v.cursor3d)) {
        const int x = int(l.x), y = int(l.y);
        // Coordinates are truncated to whole pixels, and each line stops one pixel short of the
        // rectangle's right or bottom value.
        if (l.horizontal) p.drawLine(l.rect.left, y, l.rect.right - 1, y);
        if (l.vertical) p.drawLine(x, l.rect.top, x, l.rect.bottom - 1);
    }
}

void drawPlaneLabel(QPainter& p, const Viewer& v, const ShellStyle& style, const PaneGeometry& g) {
    // The label key comes from the series' first image, so every frame of a series shows the same
    // label.
    const DicomImage& first = v.series[size_t(g.series)].images[0];
    QString text = QString::fromUtf8(lookupText(planeLabelKey(first.seriesUid)));
    p.setFont(style.ui15Bold);
    QPoint at(g.rect.left + 10, g.rect.top + 4 + QFontMetrics(style.ui15Bold).ascent());
    p.setPen(Qt::black);
    // A black copy one pixel down and right acts as a shadow that keeps the label readable on
    // bright images.
    p.drawText(at + QPoint(1, 1), text);
    p.setPen(style.overlayText);
    p.drawText(at, text);
}

} // namespace

const char* planeLabelKey(const std::string& seriesUid) {
    // The same trailing padding is stripped as in fromRaw before the suffix comparison.
    size_t end = seriesUid.find_last_not_of(std::string(" \0", 2));
    std::string uid = end == std::string::npos ? std::string() : seriesUid.substr(0, end + 1);
    auto endsWith = [&](const char* suffix) {
        std::string sfx(suffix);
        return uid.size() >= sfx.size() && uid.compare(uid.size() - sfx.size(), sfx.size(), sfx) == 0;
    };
    if (endsWith("-COR")) return "mprCor";
    if (endsWith("-SAG")) return "mprSag";
    // Any other UID, including an empty one, is labelled axial.
    return "mprAxi";
}

void drawOverlays(QPainter& p, const Viewer& v, const ShellStyle& style, int width, int height,
                  double dpiScale) {
    int panes = layoutPaneCount(v.view.layout);
    for (int pane = 0; pane < panes; ++pane)
        drawPaneFrame(p, v, style, paneRect(v.view.layout, width, height, pane), pane);
    // Masks are drawn only after all frames, so a mask contour that reaches a pane's edge lies
    // over the frame.
    for (int pane = 0; pane < panes; ++pane)
        drawPaneMaskOverlay(p, v.series, paneGeometry(v.view, v.series, width, height, pane), style.accent);
    if (v.drag.active) drawDragFeedback(p, v, style, width, height);
    drawCrossReference(p, v, style, width, height);
    for (int pane = 0; pane < panes; ++pane) {
        PaneGeometry g = paneGeometry(v.view, v.series, width, height, pane);
        // Panes without an image get no corner texts, measurements or label.
        if (!g.image) continue;
        if (v.switches.cornerTexts) drawCornerTexts(p, v, style, g, pane, dpiScale);
        drawMeasurements(p, v.measures, paneTarget(g), MeasureLook{style.measure, style.ui12},
                         v.switches.measurementsHidden, v.switches.annotations);
        drawPlaneLabel(p, v, style, g);
    }
}

} // namespace vel
