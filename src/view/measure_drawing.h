#pragma once
// Drawing the measurements of one pane's image over the picture, after the image pass.

#include "view/measure_editor.h"
#include "view/pane_geometry.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;

namespace vel {

struct MeasureLook {
    QColor colour;
    QFont font;
};

// The image a pane shows with the pane's image → screen mapping; no image for an empty pane.
PaneTarget paneTarget(const PaneGeometry& g);

// The label a finished record shows (empty for figures without one).
QString measureLabel(const MeasureRecord& rec);

// Draws the pane's records in list order and the measurement in progress with its rubber band.
// Nothing is drawn while measurements are hidden or annotations are off.
void drawMeasurements(QPainter& p, const MeasureEditor& editor, const PaneTarget& pane,
                      const MeasureLook& look, bool measurementsHidden, bool annotationsShown);

} // namespace vel
