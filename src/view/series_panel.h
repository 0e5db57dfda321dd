#pragma once
// The series panel along the main window's left edge: patient card, study card and one card per
// series with its thumbnail; painting and hit-testing. The panel does not scroll.

#include "view/shell_style.h"
#include "view/viewer.h"

#include <QRect>

class QPainter;

namespace vel {

struct PanelGeometry {
    int top = 0;         // toolbar height
    int bottom = 0;      // client bottom
    int width = 0;       // panel width in pixels
    double dpiScale = 1; // DPI / 96
};

// Card rectangles: header 0 (patient) and 1 (study), series card i.
QRect headerCardRect(const PanelGeometry& g, int i);
QRect seriesCardRect(const PanelGeometry& g, int i);
// Series card under the point, -1 for none (cards starting below the panel are not hit).
int seriesCardAt(const PanelGeometry& g, int seriesCount, int x, int y);

// Panel state of the main window.
struct PanelState {
    int hovered = -1, pressed = -1;
    int pressX = 0, pressY = 0;
    bool dragging = false;
};

void paintSeriesPanel(QPainter& p, const Viewer& v, const ShellStyle& style, const PanelGeometry& g,
                      const PanelState& state);

} // namespace vel
