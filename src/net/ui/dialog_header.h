#pragma once
// The frame and header of the network dialogs (background, border, the title and the close mark) and
// their close hand-off.

#include "ui/faces.h"
#include "ui/theme_colours.h"

#include <QPainter>
#include <QWidget>

#include <functional>

namespace vel {

// Fills the window, draws its border, the title from `titleX` across a header of `headerHeight`,
// and the close mark in `closeRect` (highlighted when hovered).
void drawDialogHeader(QPainter& p, const QWidget& window, const ThemeColours& colours, const QString& title,
                      int titleX, int headerHeight, const QRect& closeRect, bool closeHovered);

// Calls a dialog's `onClosed` at most once; it is cleared before the call because the call may delete
// the dialog.
inline void callOnClosed(std::function<void()>& onClosed) {
    if (!onClosed) return;
    auto done = std::move(onClosed);
    onClosed = nullptr;
    done();
}

} // namespace vel
