#pragma once
// Everything drawn over the images, pane by pane, in a fixed order: pane frames and the empty-pane
// hint, the mask's contour and brush, series drag feedback, cross-reference lines, corner texts,
// measurements and the plane label.

#include "view/shell_style.h"
#include "view/viewer.h"

class QPainter;

namespace vel {

// Draws the overlays of every pane of a viewport of width x height; `dpiScale` is DPI / 96.
void drawOverlays(QPainter& p, const Viewer& v, const ShellStyle& style, int width, int height,
                  double dpiScale);

// Text-table key of the plane label: coronal and sagittal reformats by their UID suffix.
const char* planeLabelKey(const std::string& seriesUid);

} // namespace vel
