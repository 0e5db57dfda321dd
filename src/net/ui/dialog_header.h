#pragma once
// The frame and header of the network dialogs: background, border, the title and the close mark.

#include "view/faces.h"
#include "view/theme_colours.h"

#include <QPainter>
#include <QWidget>

namespace vel {

// Fills the window, draws its border, the title from `titleX` across a header of `headerHeight`,
// and the close mark in `closeRect` (highlighted when hovered).
void drawDialogHeader(QPainter& p, const QWidget& window, const ThemeColours& colours, const QString& title,
                      int titleX, int headerHeight, const QRect& closeRect, bool closeHovered);

} // namespace vel
