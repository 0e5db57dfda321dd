/*
 * Extracts the surface where the grid's int16 values cross `threshold` as an unindexed triangle
 * list, three new vertices per triangle, so an edge shared by two cells is computed once by each.
 * `extractIsosurface` walks cells row by row and builds each cell's 8-bit case from cached "below
 * threshold" bits of four voxel rows, without reading values. Only for cells with mixed corners
 * does it fill a `Cell` with corner values and gradients. `emitCase` then reads that case's edge
 * list from `kCaseTriangles`, and `edgeVertex` turns each listed edge into a positioned vertex
 * with a normal.
 */
#include "volume/marching_cubes.h"

#include "volume/marching_cubes_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel {
namespace {

// Offset of corner i from the cell's origin voxel: corners 0 to 3 lie in slice z and corners 4 to
// 7 in slice z + 1, each group going around the square in the same order.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Each of the 12 edges as its pair of corners; the case table names edges by these numbers.
constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
constexpr float kTiny = 0.000001f;

// Decodes one edge character of a case string: '0' to '9', then lowercase letters for the edges
// from 10 upward.
int hexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Values and gradients of the eight corners, in `kCorner` order, of the cell at (x, y, z).
struct Cell {
    int32_t x, y, z;
    float value[8];
    float gradient[8][3];
};

// Central difference in voxel units, neighbours clamped into the grid.
void cornerGradient(const StlGrid& g, int32_t i, int32_t j, int32_t k, float out[3]) {
    // At the border the clamped neighbour is the voxel itself, so the difference spans one voxel
    // instead of two: at i = 0, out[0] = v(1) - v(0).
    auto v = [&](int32_t a, int32_t b, int32_t c) {
        return float(g.at(std::clamp(a, 0, g.sizeX - 1), std::clamp(b, 0, g.sizeY - 1),
                          std::clamp(c, 0, g.sizeZ - 1)));
    };
    out[0] = v(i + 1, j, k) - v(i - 1, j, k);
    out[1] = v(i, j + 1, k) - v(i, j - 1, k);
    out[2] = v(i, j, k + 1) - v(i, j, k - 1);
}

// The two cells sharing a grid edge may list its corners in opposite order; interpolating always
// from the lower grid point makes both compute bit-identical vertices, so the mesh stays closed.
StlVertex edgeVertex(const StlGrid& g, const Cell& c, int edge, float threshold) {
    int a = kEdge[edge][0], b = kEdge[edge][1];
    // The two corners of an edge differ on one axis only, so the smaller coordinate sum marks the
    // lower grid point.
    if (kCorner[a][0] + kCorner[a][1] + kCorner[a][2] > kCorner[b][0] + kCorner[b][1] + kCorner[b][2])
        std::swap(a, b);
    const float va = c.value[a], vb = c.value[b];
    // Equal end values would divide by almost zero, so the vertex goes to the middle of the edge.
    // Example: va = 100, vb = 300, threshold = 150 gives f = 0.25.
    float f = std::fabs(vb - va) < kTiny ? 0.5f : (threshold - va) / (vb - va);
    // Keeps the vertex on the edge even when rounding puts f slightly outside [0, 1].
    f = std::clamp(f, 0.0f, 1.0f);
    const int32_t origin[3] = {c.x, c.y, c.z};
    const float spacing[3] = {g.sx, g.sy, g.sz};
    StlVertex v;
    float len2 = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float pa = float(origin[axis] + kCorner[a][axis]), pb = float(origin[axis] + kCorner[b][axis]);
        v.position[axis] = (pa + f * (pb - pa)) * spacing[axis];
        // Negating the gradient makes the normal point towards lower values.
        v.normal[axis] = -(c.gradient[a][axis] + f * (c.gradient[b][axis] - c.gradient[a][axis]));
        len2 += v.normal[axis] * v.normal[axis];
    }
    const float len = std::sqrt(len2);
    // A vanishing gradient has no direction, so +z is used instead.
    if (len < kTiny) {
        v.normal[0] = 0, v.normal[1] = 0, v.normal[2] = 1;
    } else {
        for (float& n : v.normal) n /= len;
    }
    return v;
}

void emitCase(const StlGrid& g, const Cell& c, int caseIndex, float threshold, std::vector<StlVertex>& out) {
    // A case string holds three edge characters per triangle; the walk stops at the first
    // incomplete triple, which is the string's end.
    for (const char* edges = kCaseTriangles[caseIndex]; edges[0] && edges[1] && edges[2]; edges += 3)
        for (int k = 0; k < 3; ++k) out.push_back(edgeVertex(g, c, hexDigit(edges[k]), threshold));
}

} // namespace

size_t extractIsosurface(const StlGrid& g, float threshold, std::vector<StlVertex>& vertices) {
    // Reserves at least `kVertexReserve` and never less than the caller's vertices already use;
    // those vertices stay in place.
    vertices.reserve(std::max(vertices.size(), kVertexReserve));
    // When the values do not fill the grid, nothing is appended and the triangles already in the
    // list are counted.
    if (g.values.size() != size_t(g.sizeX) * size_t(g.sizeY) * size_t(g.sizeZ)) return vertices.size() / 3;
    auto row = [&](int32_t y, int32_t z) { return g.values.data() + g.index(0, y, z); };
    // Which voxels of a row lie below the threshold; most cells are decided from these bits alone.
    auto below = [&](const int16_t* values, std::vector<uint8_t>& out) {
        // 1 means strictly below the threshold; a voxel equal to it counts as not below.
        for (int32_t x = 0; x < g.sizeX; ++x) out[size_t(x)] = threshold > float(values[x]);
    };
    // bits[0] and bits[2] hold rows y and y + 1 of slice z; bits[1] and bits[3] hold the same rows
    // of slice z + 1.
    std::vector<uint8_t> bits[4];
    for (auto& b : bits) b.resize(size_t(std::max(g.sizeX, 0)));
    Cell c;
    for (c.z = 0; c.z + 1 < g.sizeZ; ++c.z) {
        below(row(0, c.z), bits[2]);
        below(row(0, c.z + 1), bits[3]);
        for (c.y = 0; c.y + 1 < g.sizeY; ++c.y) {
            // Corner i of cell x is rows[i][x + kCorner[i][0]].
            const int16_t* rows[8] = {row(c.y, c.z),         row(c.y, c.z),        row(c.y + 1, c.z),
                                      row(c.y + 1, c.z),     row(c.y, c.z + 1),    row(c.y, c.z + 1),
                                      row(c.y + 1, c.z + 1), row(c.y + 1, c.z + 1)};
            // Rows y + 1 of the previous y become rows y here, so each row's bits are computed
            // once per slice pair.
            std::swap(bits[0], bits[2]);
            std::swap(bits[1], bits[3]);
            below(rows[2], bits[2]);
            below(rows[6], bits[3]);
            const uint8_t *b0 = bits[0].data(), *b1 = bits[2].data(), *b4 = bits[1].data(),
                          *b5 = bits[3].data();
            for (c.x = 0; c.x + 1 < g.sizeX; ++c.x) {
                const size_t x = size_t(c.x);
                // Bit i is set when corner i is below: b0 is row (y, z), b1 is (y + 1, z), b4 is
                // (y, z + 1), b5 is (y + 1, z + 1). For example, corner 2 = (1, 1, 0) reads b1[x +
                // 1].
                const int caseIndex = b0[x] | b0[x + 1] << 1 | b1[x + 1] << 2 | b1[x] << 3 | b4[x] << 4 |
                                      b4[x + 1] << 5 | b5[x + 1] << 6 | b5[x] << 7;
                // All corners on one side means the surface does not cross this cell.
                if (caseIndex == 0 || caseIndex == 255) continue;
                for (int i = 0; i < 8; ++i) c.value[i] = float(rows[i][c.x + kCorner[i][0]]);
                for (int i = 0; i < 8; ++i)
                    cornerGradient(g, c.x + kCorner[i][0], c.y + kCorner[i][1], c.z + kCorner[i][2],
                                   c.gradient[i]);
                emitCase(g, c, caseIndex, threshold, vertices);
            }
        }
    }
    // Counts every triangle in the list, including those present before this call.
    return vertices.size() / 3;
}

} // namespace vel
