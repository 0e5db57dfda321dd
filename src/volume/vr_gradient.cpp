/*
 * Builds the volume's shading-normal grid by box-averaging the density bytes by a factor r per
 * axis into a float grid, smoothing it with three passes of filterThreeAxes, and turning it into
 * unit vectors stored as four signed bytes per cell. The gradient buffer and its sizes are reset
 * first and set only at the end, so a false return leaves no gradient at all.
 */
#include "volume/grid_index.h"
#include "volume/parallel_rows.h"
#include "volume/vr_smoothing.h"
#include "volume/vr_volume.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel {

bool buildGradientGrid(VrVolume& vol) {
    const int32_t longest = std::max({vol.sizeX, vol.sizeY, vol.sizeZ});
    // The smallest reduction factor whose longest axis fits within kVrGradientMaxSide.
    int32_t r = 1;
    while (longest / r > kVrGradientMaxSide) ++r;
    const int64_t gx = cellsCovering(vol.sizeX, r), gy = cellsCovering(vol.sizeY, r),
                  gz = cellsCovering(vol.sizeZ, r);
    vol.gradient.clear();
    vol.gradX = vol.gradY = vol.gradZ = 0;
    // With too many cells the gradient stays empty and its sizes stay zero.
    if (gx * gy * gz > kVrGradientMaxCells) return false;

    // Each cell the mean of its r^3 density bytes, indices clamped to the grid: the r x r rows of a
    // row of cells are summed first, then r neighbours of that sum.
    VrGrid<float> f(size_t(gx * gy * gz));
    const size_t sx = size_t(vol.sizeX), padded = size_t(gx * r);
    forEachRowParallel(int(gz), [&](int cz) {
        // Per-thread scratch holding the column sums of the r x r source rows that feed one row of
        // cells; each entry is at most r*r*255.
        std::vector<uint32_t> rows(padded);
        for (int64_t cy = 0; cy < gy; ++cy) {
            std::fill(rows.begin(), rows.end(), 0u);
            for (int32_t dz = 0; dz < r; ++dz) {
                const int64_t z = std::min<int64_t>(int64_t(cz) * r + dz, vol.sizeZ - 1);
                for (int32_t dy = 0; dy < r; ++dy) {
                    const int64_t y = std::min<int64_t>(cy * r + dy, vol.sizeY - 1);
                    const uint8_t* row = vol.density.data() + gridIndex(0, y, z, sx, size_t(vol.sizeY));
                    for (size_t x = 0; x < sx; ++x) rows[x] += row[x];
                }
            }
            // Columns past the grid's edge repeat the last column, so edge cells average clamped
            // indices like the rows and slices do.
            std::fill(rows.begin() + ptrdiff_t(sx), rows.end(), rows[sx - 1]);
            float* cells = f.data() + gridIndex(0, cy, cz, gx, gy);
            for (int64_t cx = 0; cx < gx; ++cx) {
                uint32_t sum = 0;
                for (int32_t dx = 0; dx < r; ++dx) sum += rows[size_t(cx * r + dx)];
                cells[cx] = float(sum) / float(r * r * r);
            }
        }
    });
    for (int pass = 0; pass < 3; ++pass) filterThreeAxes(f.data(), size_t(gx), size_t(gy), size_t(gz));

    vol.gradient.assign(size_t(gx * gy * gz) * 4, 0);
    auto row = [&](int64_t y, int64_t z) {
        y = std::clamp<int64_t>(y, 0, gy - 1);
        z = std::clamp<int64_t>(z, 0, gz - 1);
        return f.data() + gridIndex(0, y, z, gx, gy);
    };
    forEachRowParallel(int(gz), [&](int z) {
        for (int64_t y = 0; y < gy; ++y) {
            const float *mid = row(y, z), *below = row(y - 1, z), *above = row(y + 1, z);
            const float *behind = row(y, z - 1), *ahead = row(y, z + 1);
            int8_t* cells = vol.gradient.data() + gridIndex(0, y, z, gx, gy) * 4;
            for (int64_t x = 0; x < gx; ++x) {
                const int64_t left = std::max<int64_t>(x - 1, 0), right = std::min(x + 1, gx - 1);
                // Central differences over one cell either side; neighbours are clamped at the
                // faces, so edge cells take half a one-sided difference.
                const float g[3] = {(mid[right] - mid[left]) / 2, (above[x] - below[x]) / 2,
                                    (ahead[x] - behind[x]) / 2};
                const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                // Flat or NaN spots keep the zero vector; otherwise the negated unit gradient,
                // pointing towards lower density, is scaled to ±127.
                if (!(len > 0.0001f)) continue;
                for (int a = 0; a < 3; ++a)
                    cells[x * 4 + a] = int8_t(std::clamp(-g[a] / len * 127.0f, -127.0f, 127.0f));
            }
        }
    });
    vol.gradX = int32_t(gx);
    vol.gradY = int32_t(gy);
    vol.gradZ = int32_t(gz);
    return true;
}

} // namespace vel
