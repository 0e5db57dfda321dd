#pragma once
// The 3D cursor taken from the pointer and the cross-reference lines it puts into the other panes
// of its family; both go through the pane geometry the images are drawn with, so zoom, pan,
// rotation, flips and non-square pixels are followed.

#include "view/pane_geometry.h"
#include "volume/reformat_cursor.h"

#include <vector>

namespace vel {

// The cursor under viewport point (x, y) of a viewport of width x height: none when the pane there
// shows no series with reformats or the point is off its image.
std::optional<Cursor3d> cursorUnderPointer(const ViewState& vs, const SeriesList& list, int width, int height,
                                           double x, double y);

// Follows the pointer: the cursor takes the point under it when there is one and keeps its value
// otherwise. True when it changed (a repaint is due).
bool moveCursor3d(Cursor3d& cursor, const ViewState& vs, const SeriesList& list, int width, int height,
                  double x, double y);
// The pointer left the viewport. True when it was valid.
bool clearCursor3d(Cursor3d& cursor);

// The cursor's mark in one pane: a horizontal line at `y` and a vertical line at `x` across `rect`,
// each only when it falls inside the rectangle.
struct CrossLines {
    int pane = 0;
    Rect rect;
    bool horizontal = false, vertical = false;
    double x = 0, y = 0;
};

// One entry per pane of the cursor's family whose image the cursor falls on.
std::vector<CrossLines> crossReferenceLines(const ViewState& vs, const SeriesList& list, int width,
                                            int height, const Cursor3d& cursor);

} // namespace vel
