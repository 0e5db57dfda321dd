#pragma once
// Isosurface extraction by marching cubes over an StlGrid, in millimetres along the grid's axes.

#include "volume/stl_grid.h"

#include <cstdint>
#include <vector>

namespace vel {

struct StlVertex {
    float position[3]; // mm
    float normal[3];   // unit, pointing towards lower values
};

inline constexpr size_t kVertexReserve = 1048576;

// Appends three vertices per triangle of the surface at `threshold`; returns the triangle count
// of the whole list.
size_t extractIsosurface(const StlGrid& grid, float threshold, std::vector<StlVertex>& vertices);

} // namespace vel
