/*
 * Turns a pointer position into a 3D cursor and projects that cursor back into every pane of its
 * reformat family as screen-space cross lines. The pointer path runs through the hit-tested pane's
 * geometry: screen to image, then image to cell point. The projection runs the other way: cell
 * point to image point, then to screen. moveCursor3d and clearCursor3d report whether the cursor
 * changed, so callers repaint only then.
 */
#include "view/cross_reference.h"

namespace vel {

std::optional<Cursor3d> cursorUnderPointer(const ViewState& vs, const SeriesList& list, int width, int height,
                                           double x, double y) {
    const int pane = hitTestPane(vs.layout, Rect{0, 0, width, height}, int(x), int(y));
    if (pane < 0) return {};
    const PaneGeometry g = paneGeometry(vs, list, width, height, pane);
    // An empty pane or a pane without an image gives no cursor. moveCursor3d then returns false
    // and keeps the old value.
    if (g.series < 0 || !g.image) return {};
    const std::optional<PointF> at = screenToImage(g, x, y);
    if (!at) return {};
    const std::optional<CellPoint> p = cellPointAt(list, g.series, g.frame, at->x, at->y);
    if (!p) return {};
    return Cursor3d{true, *p, g.series};
}

bool moveCursor3d(Cursor3d& cursor, const ViewState& vs, const SeriesList& list, int width, int height,
                  double x, double y) {
    const std::optional<Cursor3d> under = cursorUnderPointer(vs, list, width, height, x, y);
    if (!under) return false;
    // A cursor that was invalid always counts as changed. Otherwise the series and all three
    // coordinates are compared.
    const bool changed = !cursor.valid || cursor.series != under->series ||
                         cursor.point.x != under->point.x || cursor.point.y != under->point.y ||
                         cursor.point.z != under->point.z;
    cursor = *under;
    return changed;
}

bool clearCursor3d(Cursor3d& cursor) {
    const bool was = cursor.valid;
    cursor = Cursor3d{};
    return was;
}

std::vector<CrossLines> crossReferenceLines(const ViewState& vs, const SeriesList& list, int width,
                                            int height, const Cursor3d& cursor) {
    std::vector<CrossLines> out;
    if (!cursor.valid) return out;
    const int32_t family = reformatFamily(list, cursor.series);
    // A series outside any reformat family draws no lines at all.
    if (family < 0) return out;
    for (int pane = 0; pane < layoutPaneCount(vs.layout); ++pane) {
        const PaneGeometry g = paneGeometry(vs, list, width, height, pane);
        // Empty panes and panes of other families are skipped. The cursor's own pane belongs to
        // the family, so it gets lines too.
        if (g.series < 0 || !g.image || reformatFamily(list, g.series) != family) continue;
        const std::optional<ImagePoint> at = imagePointOf(list, g.series, cursor.point);
        if (!at) continue;
        const PointF s = imageToScreen(g, at->x, at->y);
        CrossLines lines{pane, g.rect};
        lines.x = s.x;
        lines.y = s.y;
        // A projected point outside the pane still yields an entry. For example, a point panned
        // above the pane gives horizontal false while vertical may stay true.
        lines.horizontal = s.y >= g.rect.top && s.y < g.rect.bottom;
        lines.vertical = s.x >= g.rect.left && s.x < g.rect.right;
        out.push_back(lines);
    }
    return out;
}

} // namespace vel
