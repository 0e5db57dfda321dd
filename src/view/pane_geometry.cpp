/*
 * Maps between the window, the viewport, the panes and image pixels. viewportRect removes the
 * panel, toolbar, slider and status bar from the client area, while paneRect and hitTestPane
 * divide the viewport by the layout's column and row counts. paneGeometry gathers one pane's
 * image, zoom, pan, fit factors, flips and rotation into a PaneGeometry. imageToScreen and
 * screenToImage use that geometry and apply the same steps in opposite order.
 */
#include "view/pane_geometry.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {
// Rounds half up, which holds for the non-negative lengths it receives.
int scaled(int length, double k) { return int(length * k + 0.5); }
} // namespace

Rect viewportRect(const ViewportFrame& f) {
    // In distraction-free mode only the status bar is still subtracted.
    bool chrome = !f.distractionFree;
    Rect r;
    r.left = (f.panelShown && chrome) ? scaled(f.panelWidth, f.dpiScale) : 0;
    r.top = (f.toolbarShown && chrome) ? f.toolbarHeight : 0;
    // The slider width is removed only while the toolbar is shown; max keeps right ≥ left, so a
    // narrow window gives an empty rectangle instead of a negative width.
    r.right = std::max(r.left,
                       f.clientWidth - ((f.toolbarShown && chrome) ? scaled(f.sliderWidth, f.dpiScale) : 0));
    r.bottom = std::max(r.top, f.clientHeight - scaled(f.statusHeight, f.dpiScale));
    return r;
}

Rect paneRect(int layout, int width, int height, int pane) {
    // An out-of-range layout falls back to the nearest valid one, so the table lookups stay in
    // bounds.
    layout = std::clamp(layout, 0, kLayoutCount - 1);
    int columns = kLayoutColumns[layout], rows = kLayoutRows[layout];
    double w = double(width) / columns, h = double(height) / rows;
    int col = pane % columns, row = pane / columns;
    // Edges come from truncated products with one pixel taken off each side; width 1000 with 2
    // columns gives columns 1–499 and 501–999.
    return {int(col * w) + 1, int(row * h) + 1, int((col + 1) * w) - 1, int((row + 1) * h) - 1};
}

int hitTestPane(int layout, const Rect& viewport, int x, int y) {
    if (!viewport.contains(x, y)) return -1;
    layout = std::clamp(layout, 0, kLayoutCount - 1);
    int columns = kLayoutColumns[layout], rows = kLayoutRows[layout];
    double w = double(viewport.width()) / columns, h = double(viewport.height()) / rows;
    // Clamped to the last row and column, so a point on the far edge still maps to a pane.
    int row = std::min(rows - 1, int((y - viewport.top) / h));
    int col = std::min(columns - 1, int((x - viewport.left) / w));
    // Row-major, matching paneRect's pane % columns and pane / columns.
    return columns * row + col;
}

PaneGeometry paneGeometry(const ViewState& vs, const SeriesList& list, int width, int height, int pane) {
    PaneGeometry g;
    g.rect = paneRect(vs.layout, width, height, pane);
    const DicomImage* img = paneImage(vs, list, pane);
    // Without an image only rect is filled; callers test g.image before using the rest.
    if (!img) return g;
    g.series = vs.paneSeries[size_t(pane)];
    g.seriesId = list[size_t(g.series)].id;
    g.frame = effectiveFrame(vs, list, pane);
    g.image = img;
    g.columns = img->columns;
    g.rows = img->rows;
    g.spacingX = img->pixelSpacingX;
    g.spacingY = img->pixelSpacingY;
    ZoomPan zp = effectiveZoomPan(vs, pane);
    g.zoom = zp.zoom;
    g.panX = zp.panX;
    g.panY = zp.panY;
    // The height is floored at 1 so an empty pane does not divide by zero.
    g.aspect = float(g.rect.width()) / float(std::max(1, g.rect.height()));
    FitFactors fit = fitFactors(g.aspect, g.columns, g.rows, g.spacingX, g.spacingY);
    g.fitX = fit.fitX;
    g.fitY = fit.fitY;
    g.ops = vs.paneOps[size_t(pane)];
    return g;
}

PointF imageToScreen(const PaneGeometry& g, double x, double y) {
    // Normalises to 0–1 across the image; a width or height of 0 or 1 divides by 1.
    double a = x / std::max(1u, g.columns < 2 ? 1u : g.columns);
    double b = y / std::max(1u, g.rows < 2 ? 1u : g.rows);
    if (g.ops.flipH) a = 1 - a;
    if (g.ops.flipV) b = 1 - b;
    // Each step is a quarter turn (a,b) → (1−b, a); the top-left corner (0,0) goes to (1,0).
    for (int r = 0; r < g.ops.rotation; ++r) {
        double a0 = a;
        a = 1 - b;
        b = a0;
    }
    double A = g.aspect;
    // The aspect cancels on the image term but divides the pan, so horizontal pan is measured in
    // pane heights; a=0.5 with no pan lands at mid-width.
    double sx = ((A * g.fitX * (a - 0.5) - g.panX) * g.zoom / A + 0.5) * g.rect.width();
    double sy = (((b - 0.5) * g.fitY - g.panY) * g.zoom + 0.5) * g.rect.height();
    return {double(g.rect.left + int(sx)), double(g.rect.top + int(sy))};
}

std::optional<PointF> screenToImage(const PaneGeometry& g, double px, double py, bool clampToImage) {
    // Width and height are floored at 1 so an empty pane does not divide by zero.
    double w = std::max(1, g.rect.width()), h = std::max(1, g.rect.height());
    double A = g.aspect;
    double s = (((px - g.rect.left) / w - 0.5) * A / g.zoom + g.panX) / (A * g.fitX) + 0.5;
    double t = (((py - g.rect.top) / h - 0.5) / g.zoom + g.panY) / g.fitY + 0.5;
    // The inverse quarter turn comes before the flips because imageToScreen flips first and
    // rotates afterwards.
    for (int r = 0; r < g.ops.rotation; ++r) {
        double s0 = s;
        s = t;
        t = 1 - s0;
    }
    if (g.ops.flipV) t = 1 - t;
    if (g.ops.flipH) s = 1 - s;
    double x = g.columns * s, y = g.rows * t;
    // In clamp mode only an empty image fails; any other point snaps to the nearest pixel in
    // range.
    if (clampToImage) {
        if (g.columns == 0 || g.rows == 0) return std::nullopt;
        return PointF{std::clamp(x, 0.0, double(g.columns - 1)), std::clamp(y, 0.0, double(g.rows - 1))};
    }
    if (x < 0 || y < 0 || x >= g.columns || y >= g.rows) return std::nullopt;
    return PointF{x, y};
}

PaneDrawView drawViewOf(const ViewState& vs, const PaneGeometry& g, int pane) {
    WindowValues w = effectiveWindow(vs, pane);
    // Sizes are floored at 1 so the drawing code never gets a zero width or height.
    return {
        g.zoom, g.panX, g.panY, w.center, w.width, std::max(1, g.rect.width()), std::max(1, g.rect.height())};
}

} // namespace vel
