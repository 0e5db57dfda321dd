#pragma once
// One finished measurement or annotation, tied to one image, and the tool numbers that make them.
// Records are fixed size and copied by value into the measurement list.

#include <cstdint>

namespace vel {

enum MeasureTool : int32_t {
    toolBrowse = 0,
    toolWindowLevel = 1,
    toolZoom = 2,
    toolPan = 3,
    toolLength = 4,
    toolAngle = 5,
    toolCobb = 6,
    toolEllipse = 7,
    toolRect = 8,
    toolArrow = 9,
    toolProbe = 10,
    toolFreehand = 11,
    toolText = 12,
    toolEraser = 13,
    toolClosedPolygon = 14,
    toolOpenPolygon = 15,
    toolDeviation = 16,
    toolCursor3d = 17,
};

inline constexpr int kMeasureMaxPoints = 512; // freehand paths
inline constexpr int kPolygonMaxPoints = 64;  // click-built figures
inline constexpr int kMeasureLabelChars = 96; // UTF-16 units, zero-terminated

struct MeasureRecord {
    int32_t type = 0;
    int32_t series = 0; // the series' id (series.h)
    int32_t frame = 0;
    float x[kMeasureMaxPoints] = {};
    float y[kMeasureMaxPoints] = {};
    int32_t count = 0;
    char16_t label[kMeasureLabelChars] = {};
    double value = 0.0;  // length mm, angle degrees, area mm², value, distance mm
    double value2 = 0.0; // mean value of ellipse, rectangle and closed polygon
};

} // namespace vel
