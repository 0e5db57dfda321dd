#pragma once
// The colour legend of a loaded CFD package, drawn with the 3D view's overlays: the colour bar with
// its maximum, zero and caption, and the bar of slice positions when the package names them.

#include "volume/cfd_package.h"

#include <QPainter>
#include <QRect>

namespace vel {

// `area` is the render area; its bottom 22 pixels are the head-up display's strip.
void drawCfdLegend(QPainter& painter, const CfdPackage& package, bool turbulence, const QRect& area);

// The caption above the colour bar.
const char* cfdLegendCaption(bool turbulence, bool turbulenceAvailable);

} // namespace vel
