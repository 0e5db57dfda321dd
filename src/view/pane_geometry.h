#pragma once
// Where the viewport and its panes lie, and the two mappings between screen and image that every
// drawing and tool uses.

#include "view/panes.h"

#include <optional>

namespace vel {

// Right and bottom are exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct PointF {
    double x = 0, y = 0;
};

// What the main window's layout needs to place the viewport (all lengths before DPI scaling except
// the client size and toolbar height).
struct ViewportFrame {
    int clientWidth = 0, clientHeight = 0;
    double dpiScale = 1.0;
    bool panelShown = true, toolbarShown = true, distractionFree = false;
    int panelWidth = 0, sliderWidth = 0;
    int toolbarHeight = 0; // pixels
    int statusHeight = 24;
};

Rect viewportRect(const ViewportFrame& f);

// Pane rectangle inside a viewport of width x height, one pixel in from the grid lines.
Rect paneRect(int layout, int width, int height, int pane);
// Pane under (x, y) in the coordinates of `viewport`; -1 outside it.
int hitTestPane(int layout, const Rect& viewport, int x, int y);

struct PaneGeometry {
    Rect rect;
    int32_t series = -1;
    uint32_t seriesId = 0; // the series' stable id (series.h)
    int frame = -1;
    uint32_t columns = 0, rows = 0;
    float spacingX = 1, spacingY = 1;
    float zoom = 1, panX = 0, panY = 0;
    float aspect = 1;
    float fitX = 1, fitY = 1;
    PaneOps ops;
    const DicomImage* image = nullptr;
};

// Geometry of a pane of a viewport of width x height; an empty pane has only its rectangle.
PaneGeometry paneGeometry(const ViewState& vs, const SeriesList& list, int width, int height, int pane);

// Image pixel coordinate to screen point.
PointF imageToScreen(const PaneGeometry& g, double x, double y);
// Screen point to image coordinate; none off the image unless `clampToImage`.
std::optional<PointF> screenToImage(const PaneGeometry& g, double px, double py, bool clampToImage = false);

// The view a pane is drawn with (effective values of the pane).
PaneDrawView drawViewOf(const ViewState& vs, const PaneGeometry& g, int pane);

} // namespace vel
