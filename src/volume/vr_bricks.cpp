#include "volume/grid_index.h"
#include "volume/parallel_rows.h"
#include "volume/vr_volume.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vel {
namespace {

// The voxels on one axis that trilinear samples at coordinates b/count...(b + 1)/count read: the
// sample at c reads voxels floor(c n - 0.5) and the next, clamped to the grid; one more on each side
// covers the rounding of the brick a point falls in.
std::pair<int32_t, int32_t> reachOf(int32_t b, int32_t count, int32_t n) {
    const double lo = double(b) * n / count - 0.5, hi = double(b + 1) * n / count - 0.5;
    return {std::max(0, int32_t(std::floor(lo)) - 1), std::min(n - 1, int32_t(std::floor(hi)) + 2)};
}

// The least and greatest density byte of a set of voxels.
struct ByteRange {
    uint8_t lo = 255, hi = 0;
    void add(ByteRange o) {
        lo = std::min(lo, o.lo);
        hi = std::max(hi, o.hi);
    }
};

ByteRange rangeOf(const uint8_t* row, std::pair<int32_t, int32_t> span) {
    ByteRange r;
    for (int32_t x = span.first; x <= span.second; ++x) {
        r.lo = std::min(r.lo, row[x]);
        r.hi = std::max(r.hi, row[x]);
    }
    return r;
}

// Inclusive voxel spans on one axis of each brick's own voxels and of its reach.
struct BrickSpans {
    std::vector<std::pair<int32_t, int32_t>> own, reach;
    BrickSpans(int32_t count, int32_t n) {
        for (int32_t b = 0; b < count; ++b) {
            own.push_back({b * kVrBrickSide, std::min((b + 1) * kVrBrickSide, n) - 1});
            reach.push_back(reachOf(b, count, n));
        }
    }
};

// Each brick's range and the range of its reach, one axis at a time: along x on every row, over
// the rows of a brick on every plane, over the planes of a brick. The range of a box is that of its
// rows' ranges, so this reads every voxel about once instead of once per box holding it.
void buildBrickRanges(VrVolume& vol) {
    const BrickSpans xs(vol.brickX, vol.sizeX), ys(vol.brickY, vol.sizeY), zs(vol.brickZ, vol.sizeZ);
    const size_t bx = size_t(vol.brickX), perPlane = size_t(vol.brickY) * bx;
    std::vector<ByteRange> planeOwn(size_t(vol.sizeZ) * perPlane), planeReach(planeOwn.size());
    forEachRowParallel(vol.sizeZ, [&](int z) {
        std::vector<ByteRange> rowOwn(size_t(vol.sizeY) * bx), rowReach(rowOwn.size());
        for (int32_t y = 0; y < vol.sizeY; ++y) {
            const uint8_t* row =
                vol.density.data() + gridIndex(0, size_t(y), size_t(z), size_t(vol.sizeX), size_t(vol.sizeY));
            for (size_t b = 0; b < bx; ++b) {
                rowOwn[size_t(y) * bx + b] = rangeOf(row, xs.own[b]);
                rowReach[size_t(y) * bx + b] = rangeOf(row, xs.reach[b]);
            }
        }
        for (size_t by = 0; by < size_t(vol.brickY); ++by)
            for (size_t b = 0; b < bx; ++b) {
                const size_t at = gridIndex(b, by, size_t(z), bx, size_t(vol.brickY));
                ByteRange& own = planeOwn[at];
                ByteRange& reach = planeReach[at];
                for (int32_t y = ys.own[by].first; y <= ys.own[by].second; ++y)
                    own.add(rowOwn[size_t(y) * bx + b]);
                for (int32_t y = ys.reach[by].first; y <= ys.reach[by].second; ++y)
                    reach.add(rowReach[size_t(y) * bx + b]);
            }
    });
    const size_t count = perPlane * size_t(vol.brickZ);
    vol.bricks.assign(count * 2, 0);
    vol.brickReach.assign(count, 0);
    vol.brickFloor.assign(count, 255);
    forEachRowParallel(vol.brickZ, [&](int bz) {
        for (size_t at = 0; at < perPlane; ++at) {
            ByteRange own, reach;
            for (int32_t z = zs.own[size_t(bz)].first; z <= zs.own[size_t(bz)].second; ++z)
                own.add(planeOwn[size_t(z) * perPlane + at]);
            for (int32_t z = zs.reach[size_t(bz)].first; z <= zs.reach[size_t(bz)].second; ++z)
                reach.add(planeReach[size_t(z) * perPlane + at]);
            const size_t b = size_t(bz) * perPlane + at;
            vol.bricks[2 * b] = own.lo;
            vol.bricks[2 * b + 1] = own.hi;
            vol.brickReach[b] = reach.hi;
            vol.brickFloor[b] = reach.lo;
        }
    });
}

void findFaceRanges(VrVolume& vol) {
    if (vol.density.empty()) return;
    const int32_t size[3] = {vol.sizeX, vol.sizeY, vol.sizeZ};
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const int32_t layer = face % 2 ? size[axis] - 1 : 0;
        uint8_t lo = 255, hi = 0;
        int32_t at[3];
        at[axis] = layer;
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        for (at[a2] = 0; at[a2] < size[a2]; ++at[a2])
            for (at[a1] = 0; at[a1] < size[a1]; ++at[a1]) {
                const uint8_t v = vol.density[gridIndex(size_t(at[0]), size_t(at[1]), size_t(at[2]),
                                                        size_t(vol.sizeX), size_t(vol.sizeY))];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        vol.faceMin[face] = lo;
        vol.faceMax[face] = hi;
    }
}

} // namespace

void buildBrickGrid(VrVolume& vol) {
    vol.brickX = int32_t(cellsCovering(vol.sizeX, kVrBrickSide));
    vol.brickY = int32_t(cellsCovering(vol.sizeY, kVrBrickSide));
    vol.brickZ = int32_t(cellsCovering(vol.sizeZ, kVrBrickSide));
    buildBrickRanges(vol);
    findFaceRanges(vol);
    vol.densityMin = 255;
    vol.densityMax = 0;
    for (size_t b = 0; b < vol.bricks.size(); b += 2) {
        vol.densityMin = std::min(vol.densityMin, vol.bricks[b]);
        vol.densityMax = std::max(vol.densityMax, vol.bricks[b + 1]);
    }
}

} // namespace vel
