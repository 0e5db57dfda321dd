/*
 * Paints the left series panel with `QPainter`: two header cards for the patient and the study,
 * then one card per series with a thumbnail, a label and the image count. Card positions are
 * computed from `PanelGeometry` and its DPI scale alone. `headerCardRect` and `seriesCardRect` are
 * therefore shared by painting and by `seriesCardAt`, so hits match what is drawn. Cards whose top
 * lies at or below `g.bottom` are neither painted nor hit.
 */
#include "view/series_panel.h"

#include "load/text_table.h"
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace vel {

namespace {

// `lround` rounds halves away from zero: 2.5 gives 3.
int px(double v) { return int(std::lround(v)); }

void elided(QPainter& p, const QRect& box, const QString& text, int flags) {
    // Text is cut with an ellipsis to the box width and kept on one line.
    p.drawText(box, flags | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, box.width()));
}

void card(QPainter& p, const QRect& r, const QColor& fill, double k) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 6 * k, 6 * k);
}

void paintHeaderCards(QPainter& p, const Viewer& v, const ShellStyle& style, const PanelGeometry& g) {
    double k = g.dpiScale;
    std::string name, subline;
    patientLabel(v, name, subline);
    for (int i = 0; i < 2; ++i) {
        QRect r = headerCardRect(g, i);
        card(p, r, style.card, k);
        // Insets are given in unscaled pixels and multiplied by the DPI scale `k` before rounding.
        QRect top(QPoint(r.left() + px(10 * k), r.top() + px(7 * k)),
                  QPoint(r.right() - px(10 * k), r.top() + px(28 * k)));
        QRect below(QPoint(r.left() + px(10 * k), r.top() + px(30 * k)),
                    QPoint(r.right() - px(10 * k), r.bottom() - px(6 * k)));
        p.setFont(style.ui13);
        p.setPen(style.text);
        elided(p, top, QString::fromStdString(i == 0 ? name : studyLabel(v)),
               Qt::AlignLeft | Qt::AlignBottom);
        p.setFont(style.ui12);
        p.setPen(style.dimText);
        QString sub = i == 0 ? QString::fromStdString(subline)
                             : QString::asprintf(lookupText("seriesCount"), v.series.size());
        elided(p, below, sub, Qt::AlignLeft | Qt::AlignTop);
    }
}

void paintSeriesCard(QPainter& p, const Viewer& v, const ShellStyle& style, const PanelGeometry& g, int i,
                     bool active, bool hovered) {
    double k = g.dpiScale;
    QRect r = seriesCardRect(g, i);
    card(p, r, active ? style.activeCard : style.card, k);
    QRect thumbArea(QPoint(r.left() + px(6 * k), r.top() + px(6 * k)),
                    QPoint(r.right() - px(6 * k), r.bottom() - px(30 * k)));
    p.fillRect(thumbArea, Qt::black);
    if (const QImage* thumb = seriesThumbnail(v, i)) {
        // The smaller ratio fits the thumbnail inside the area with its aspect kept. For example,
        // 256×256 into 200×84 scales by 0.328 to 84×84, centred.
        double scale = std::min(double(thumbArea.width()) / thumb->width(),
                                double(thumbArea.height()) / thumb->height());
        // At least one pixel each way, so a very thin thumbnail still gets a non-empty target.
        QSize size(std::max(1, px(thumb->width() * scale)), std::max(1, px(thumb->height() * scale)));
        QRect target(QPoint(0, 0), size);
        target.moveCenter(thumbArea.center());
        // `save` and `restore` limit the smoothing hint to this image.
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, *thumb);
        p.restore();
    }
    p.setFont(style.ui12);
    p.setPen(active ? style.accent : style.text);
    QRect label(QPoint(r.left() + px(10 * k), r.bottom() - px(26 * k)),
                QPoint(r.right() - px(34 * k), r.bottom() - px(4 * k)));
    elided(p, label, QString::fromStdString(seriesLabel(v, i)), Qt::AlignLeft | Qt::AlignBottom);
    p.setFont(style.mono14);
    p.setPen(style.dimText);
    QRect count(QPoint(r.right() - px(40 * k), r.bottom() - px(24 * k)),
                QPoint(r.right() - px(8 * k), r.bottom() - px(4 * k)));
    p.drawText(count, Qt::AlignRight | Qt::AlignVCenter, QString::number(v.series[size_t(i)].images.size()));
    if (active || hovered) {
        p.setPen(QPen(active ? style.accent : style.border, 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the 1-pixel pen falls on pixel centres inside the card.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6 * k, 6 * k);
    }
}

} // namespace

QRect headerCardRect(const PanelGeometry& g, int i) {
    double k = g.dpiScale;
    // At scale 1: an 8-pixel margin and 56-pixel cards, so card 1 starts at top + 8 + 64 = top +
    // 72.
    int m = px(8 * k), h = px(56 * k);
    int top = g.top + m + i * (m + h);
    return QRect(QPoint(m, top), QPoint(g.width - m, top + h));
}

QRect seriesCardRect(const PanelGeometry& g, int i) {
    double k = g.dpiScale;
    int m = px(8 * k), h = px(120 * k);
    // Series cards start below both header cards and three margins: at scale 1, top + 112 + 24 =
    // top + 136. Each following card is 128 pixels lower.
    int top = g.top + 2 * px(56 * k) + 3 * m + i * (m + h);
    return QRect(QPoint(m, top), QPoint(g.width - m, top + h));
}

int seriesCardAt(const PanelGeometry& g, int seriesCount, int x, int y) {
    for (int i = 0; i < seriesCount; ++i) {
        QRect r = seriesCardRect(g, i);
        // Cards are stacked downward in order, so the first one starting at or below the panel
        // bottom ends the search.
        if (r.top() >= g.bottom) break;
        if (r.contains(x, y)) return i;
    }
    return -1;
}

void paintSeriesPanel(QPainter& p, const Viewer& v, const ShellStyle& style, const PanelGeometry& g,
                      const PanelState& state) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The clip keeps all drawing, including the partly shown last card, within the panel band.
    p.setClipRect(QRect(0, g.top, g.width, g.bottom - g.top));
    p.fillRect(QRect(0, g.top, g.width, g.bottom - g.top), style.panel);
    paintHeaderCards(p, v, style, g);
    // The card of the active pane's series is highlighted; -1 for an empty pane highlights none.
    int32_t active = paneSeriesIndex(v.view, v.series, v.view.activePane);
    for (int i = 0; i < int(v.series.size()); ++i) {
        if (seriesCardRect(g, i).top() >= g.bottom) break;
        paintSeriesCard(p, v, style, g, i, i == active, i == state.hovered);
    }
    p.restore();
}

} // namespace vel
