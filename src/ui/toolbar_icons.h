#pragma once
// The toolbar's vector icons: outlines of our own design on a 24-unit grid, drawn anti-aliased at any size.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vel {

// Icon numbers. 0–22 and 35 belong to the toolbar buttons; the others to drop-down parts, the frame
// slider and the tool menus.
enum ToolbarIcon : int {
    iconMenu = 0,
    iconOpen = 1,
    iconDisc = 2,
    iconLink = 3,
    iconPacs = 4,
    iconExport = 5,
    iconPrint = 6,
    iconLayout = 7,
    iconSync = 8,
    iconAnnotations = 9,
    iconFrames = 10,
    iconWindow = 11,
    iconPan = 12,
    iconZoom = 13,
    iconMeasure = 14,
    iconRotate = 15,
    iconCine = 16,
    iconMpr = 17,
    icon3d = 18,
    iconFusion = 19,
    iconSubtract = 20,
    iconHelp = 21,
    iconScreen = 22,
    iconCaret = 23,
    iconArrowUp = 24,
    iconArrowDown = 25,
    iconBrowse = 26,
    iconAngle = 27,
    iconCobb = 28,
    iconEllipse = 29,
    iconRect = 30,
    iconArrowTool = 31,
    iconProbe = 32,
    iconText = 33,
    iconEraser = 34,
    iconCrosshair = 35,
};
inline constexpr int kIconCount = 36;

// Outline of an icon on the 24 × 24 design grid; empty for an unknown number.
QPainterPath iconOutline(int icon);
// Parts of the icon filled rather than stroked (on the same grid); often empty.
QPainterPath iconFill(int icon);

// Draws an icon scaled into the square `box`, stroked with `stroke` pixels in `color`.
void drawIcon(QPainter& p, int icon, const QRectF& box, const QColor& color, double stroke);

} // namespace vel
