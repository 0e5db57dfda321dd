#pragma once
// The few sections of legacy VTK ASCII files that flow results use: POINTS, POLYGONS, LINES and the
// FIELD arrays of POINT_DATA. Keywords are found by text search, numbers are whitespace-separated
// tokens. Nothing is reserved from a header's count: the vectors grow only with values actually read.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

// Three coordinates per point from the first "POINTS " section; false when it is missing, its count
// is not positive, or a coordinate is missing or not a finite number.
bool readVtkPoints(std::string_view text, std::vector<float>& xyz);

// The first "POLYGONS " section as a triangle fan per polygon (three indices per triangle); false when
// it is missing, a polygon has fewer than three points or an index is not a point of `pointCount`.
bool readVtkPolygons(std::string_view text, uint32_t pointCount, std::vector<uint32_t>& triangles);

enum class VtkLines { Ok, Missing, BadSize, BadIndex };

// The first "LINES " section as polylines, each preceded by the marker -1.
VtkLines readVtkLines(std::string_view text, uint32_t pointCount, std::vector<int32_t>& polylines);

// One FIELD array of POINT_DATA: its values in file order (components x tuples).
struct VtkArray {
    explicit VtkArray(std::string wantedName) : name(std::move(wantedName)) {}
    std::string name;
    bool found = false;
    std::vector<float> values;
};

// Reads the arrays of the first readable FIELD line after "POINT_DATA" until every wanted array is
// found, the field's arrays end, or an array cannot be read.
void readVtkFieldArrays(std::string_view text, std::vector<VtkArray*> wanted);

} // namespace vel
