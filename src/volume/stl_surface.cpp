/*
 * Pads a grid with one voxel of the outside value on every side and runs marching cubes on the
 * padded copy. It then shifts the new vertices back by one voxel so they match the unpadded grid.
 */
#include "volume/stl_surface.h"

#include <algorithm>

namespace vel {

StlGrid framedGrid(const StlGrid& grid, int16_t outside) {
    StlGrid f;
    f.sizeX = grid.sizeX + 2;
    f.sizeY = grid.sizeY + 2;
    f.sizeZ = grid.sizeZ + 2;
    f.sx = grid.sx, f.sy = grid.sy, f.sz = grid.sz;
    f.values.assign(size_t(f.sizeX) * size_t(f.sizeY) * size_t(f.sizeZ), outside);
    for (int32_t z = 0; z < grid.sizeZ; ++z)
        for (int32_t y = 0; y < grid.sizeY; ++y) {
            const int16_t* src = grid.values.data() + grid.index(0, y, z);
            int16_t* dst = f.values.data() + f.index(1, y + 1, z + 1);
            std::copy(src, src + grid.sizeX, dst);
        }
    return f;
}

size_t extractClosedSurface(const StlGrid& grid, float threshold, int16_t outside,
                            std::vector<StlVertex>& vertices) {
    const size_t first = vertices.size();
    {
        const StlGrid framed = framedGrid(grid, outside);
        extractIsosurface(framed, threshold, vertices);
    }
    for (size_t i = first; i < vertices.size(); ++i) {
        vertices[i].position[0] -= grid.sx;
        vertices[i].position[1] -= grid.sy;
        vertices[i].position[2] -= grid.sz;
    }
    // Counts the whole list, including any triangles it held before the call.
    return vertices.size() / 3;
}

} // namespace vel
