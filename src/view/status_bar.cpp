/*
 * Paints the status bar in one pass from a StatusState. It draws an indicator square at the left,
 * the message elided into the left half, and a track in the right half showing either the sliding
 * busy segment or the progress fill with its percentage. The frame label is elided from the left
 * into a right-aligned box 420·k wide. Every length is scaled by k.
 */
#include "view/status_bar.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vel {

namespace {
const QColor kGreen(0x3F, 0xBF, 0x6B);
int px(double v) { return int(std::lround(v)); }
} // namespace

QRect statusBarRect(int clientWidth, int clientHeight, double dpiScale) {
    int h = px(kStatusHeight * dpiScale);
    return QRect(0, clientHeight - h, clientWidth, h);
}

void paintStatusBar(QPainter& p, const StatusState& s, const QString& frameLabel, const ShellStyle& style,
                    const QRect& bar, double k) {
    p.save();
    p.fillRect(bar, style.status);
    int cy = bar.center().y();
    int side = px(7 * k);
    p.fillRect(QRect(px(12 * k) - side / 2, cy - side / 2, side, side), kGreen);

    int textLeft = px(12 * k) + side / 2 + px(10 * k);
    QRect textBox(textLeft, bar.top(), std::max(0, bar.width() / 2 - textLeft), bar.height());
    p.setFont(style.ui12);
    p.setPen(style.text);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(style.ui12).elidedText(s.message, Qt::ElideRight, textBox.width()));

    int trackLeft = bar.width() / 2 + px(16 * k);
    int trackRight = bar.width() - px(24 * k) - px(420 * k);
    int trackH = px(6 * k);
    // The track exists only when W/2 > 460·k, that is, when the bar is wider than 920 pixels at k
    // = 1.
    if (trackRight > trackLeft) {
        QRect track(trackLeft, cy - trackH / 2, trackRight - trackLeft, trackH);
        p.fillRect(track, style.border);
        if (s.busy) {
            // The segment is 30% of the track, and its leading edge runs from 0 to L + w, so it
            // slides in at the left and out at the right. For example, with L = 100 and phase 50,
            // v = 65 and the segment spans 35 to 65; at phase 96 it spans 95 to 100.
            double L = track.width(), w = 0.3 * L, v = (L + w) * s.phase / 100.0;
            int a = std::max(track.left(), px(track.left() + v - w)),
                b = std::min(track.right() + 1, px(track.left() + v));
            if (b > a) p.fillRect(QRect(a, track.top(), b - a, track.height()), kGreen);
        } else if (s.progress >= 0) {
            p.fillRect(
                QRect(track.left(), track.top(), px(track.width() * s.progress / 100.0), track.height()),
                kGreen);
            p.setFont(style.mono14);
            p.setPen(style.text);
            p.drawText(QRect(track.right() + px(6 * k), bar.top(), px(60 * k), bar.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString("%1%").arg(s.progress));
        }
    }
    p.setFont(style.mono14);
    p.setPen(style.dimText);
    QRect labelBox(bar.width() - px(12 * k) - px(420 * k), bar.top(), px(420 * k), bar.height());
    p.drawText(labelBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(style.mono14).elidedText(frameLabel, Qt::ElideLeft, labelBox.width()));
    p.restore();
}

} // namespace vel
