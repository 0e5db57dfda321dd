#pragma once
// Surfaces that stay closed where the region or the tissue reaches a face of the grid: the grid
// is framed by one voxel of a value below the threshold before marching cubes, and the vertices
// are moved back into the grid's own coordinates.

#include "volume/marching_cubes.h"
#include "volume/stl_grid.h"

#include <cstdint>
#include <vector>

namespace vel {

inline constexpr int16_t kStlOutsideHu = -32768;

// The grid with a one-voxel frame of `outside` on every side, same spacing.
StlGrid framedGrid(const StlGrid& grid, int16_t outside);

// Marching cubes over the grid framed by `outside` (below the threshold), in the coordinates of
// the unframed grid; the triangle count of the whole list.
size_t extractClosedSurface(const StlGrid& grid, float threshold, int16_t outside,
                            std::vector<StlVertex>& vertices);

} // namespace vel
