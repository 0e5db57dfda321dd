/*
 * Paints the CFD colour legend with a QPainter. cfdLegendLayout places the colour bar relative to
 * the area, and the bar is filled with jet colours running from the maximum at the top to zero at
 * the bottom. The maximum value, the zero and a caption are written beside the bar. When the
 * package lists slice positions, a short vertical bar with a mark for each slice is drawn just
 * above the bottom strip.
 */
#include "volume/ui/cfd_legend.h"

#include "volume/cfd_render.h"
#include "volume/ui/volume_text.h"

#include <QString>

namespace vel {

namespace {

constexpr int kStripHeight = 22;
constexpr int kTextHeight = 18;
const QColor kSliceBar(150, 165, 180);
const QColor kSliceMark(0, 190, 205);

QColor jet(float x) {
    const Rgb c = jetColour(x);
    return QColor::fromRgbF(c.r, c.g, c.b);
}

// Marks are pixel offsets above stripTop; the bar itself runs from 150 to 30 pixels above it, and
// the label fills the 18 pixels just over the strip.
void drawSliceBar(QPainter& p, const std::vector<int>& marks, int stripTop, const QRect& area) {
    p.fillRect(QRect(area.left() + 46, stripTop - 150, 2, 120), kSliceBar);
    for (int mark : marks) {
        if (mark < 0 || mark > 150) continue; // positions outside the first...last range
        p.fillRect(QRect(area.left() + 41, stripTop - mark, 12, 3), kSliceMark);
    }
    p.drawText(QRect(area.left() + 6, stripTop - kTextHeight, 80, kTextHeight),
               Qt::AlignHCenter | Qt::AlignBottom, textOf("cfdSlices"));
}

} // namespace

const char* cfdLegendCaption(bool turbulence, bool turbulenceAvailable) {
    if (turbulence) return lookupText("cfdTke");
    return lookupText(turbulenceAvailable ? "cfdSpeedTke" : "cfdSpeed");
}

void drawCfdLegend(QPainter& p, const CfdPackage& package, bool turbulence, const QRect& area) {
    if (!package.loaded) return;
    const CfdLegendLayout l = cfdLegendLayout(package.sliceYmm, area.width(), area.center().y() - area.top());
    const int left = area.left() + l.barLeft, top = area.top() + l.barTop;
    const int barWidth = l.barRight - l.barLeft;
    p.save();
    for (int n = 0; n < kCfdLegendBoxes; ++n) {
        const QRect box(left, top + n * l.boxHeight, barWidth, l.boxHeight);
        // With N boxes, box n gets jet(1 - n / (N - 1)), so the top box shows the maximum colour
        // and the last box jet(0), matching the maximum written above the bar and the 0 below it.
        p.fillRect(box, jet(1.0f - float(n) / float(kCfdLegendBoxes - 1)));
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(left, top, barWidth, l.boxHeight * kCfdLegendBoxes).adjusted(0, 0, -1, -1));
    const QString maximum = turbulence ? formatText("cfdTkeMax", double(package.tkeMax))
                                       : formatText("cfdSpeedMax", double(package.velocityMax));
    // Turbulence counts as available only with a positive maximum; when it is asked for but
    // absent, the caption falls back to speed.
    const bool available = package.tkeMax > 0;
    p.setPen(QColor(226, 230, 238));
    const int right = area.left() + l.barRight;
    const int bottom = top + l.boxHeight * kCfdLegendBoxes;
    p.drawText(QRect(right - 300, top - kTextHeight - 2, 300, kTextHeight), Qt::AlignRight | Qt::AlignBottom,
               maximum);
    p.drawText(QRect(right - 300, bottom + 2, 300, kTextHeight), Qt::AlignRight | Qt::AlignTop, "0");
    p.drawText(QRect(right - 500, top - 2 * kTextHeight - 4, 500, kTextHeight),
               Qt::AlignRight | Qt::AlignBottom,
               QString::fromUtf8(cfdLegendCaption(turbulence && available, available)));
    if (!package.sliceYmm.empty()) drawSliceBar(p, l.marks, area.bottom() + 1 - kStripHeight, area);
    p.restore();
}

} // namespace vel
