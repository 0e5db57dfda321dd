/*
 * Paints the shared dialog frame in one pass: a panel fill, a one-pixel border, the title in the
 * header band ending 24 px before the close mark, and the mark itself over a hover fill.
 */
#include "net/ui/dialog_header.h"

namespace vel {

void drawDialogHeader(QPainter& p, const QWidget& window, const ThemeColours& colours, const QString& title,
                      int titleX, int headerHeight, const QRect& closeRect, bool closeHovered) {
    const QRect all = window.rect();
    p.fillRect(all, colours.panel);
    p.setPen(colours.border);
    p.drawRect(all.adjusted(0, 0, -1, -1));
    p.setFont(interfaceFont(15, QFont::DemiBold));
    p.setPen(colours.text);
    p.drawText(QRect(titleX, 0, closeRect.left() - titleX - 24, headerHeight),
               Qt::AlignVCenter | Qt::AlignLeft, title);
    if (closeHovered) p.fillRect(closeRect, colours.hover);
    p.setFont(interfaceFont(16));
    p.drawText(closeRect, Qt::AlignCenter, QString::fromUtf8("\u2715"));
}

} // namespace vel
