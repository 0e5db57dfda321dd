#pragma once
// The (1, 2, 1)/4 kernel along x, y and z of a grid, in place: three passes over the density bytes
// smooth the renderer's grid, and the normal grid's cell means take the same passes as floats.

#include <cstddef>
#include <cstdint>

namespace vel {

// Byte grids keep the first and last layer of each axis as they are.
void filterThreeAxes(uint8_t* grid, size_t sizeX, size_t sizeY, size_t sizeZ);
// Float grids clamp the neighbour indices at the ends instead.
void filterThreeAxes(float* grid, size_t sizeX, size_t sizeY, size_t sizeZ);

} // namespace vel
