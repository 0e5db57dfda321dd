#include "volume/vr_smoothing.h"

#include "volume/parallel_rows.h"
#include "volume/vr_volume.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vel {
namespace {

// Widths of the inner runs handed to one thread by the axis filters.
constexpr size_t kFilterChunk = 4096;

// The (1, 2, 1)/4 kernel on one row of `width` values: (previous + next + 2 x current) / 4, in the
// integer or floating-point arithmetic of T.
template <class T> void blendRows(const T* prev, const T* cur, const T* next, T* out, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        if constexpr (std::is_integral_v<T>)
            out[x] = T((unsigned(prev[x]) + unsigned(next[x]) + 2u * unsigned(cur[x])) / 4u);
        else
            out[x] = (prev[x] + next[x] + 2 * cur[x]) / 4;
    }
}

// The kernel along a line of n rows (`in(i)` the unfiltered row i, `out(i)` where it goes; they
// differ). Integer grids keep the first and last row; float grids clamp the indices at the ends.
template <class T, class In, class Out> void filterLine(size_t n, size_t width, In in, Out out) {
    for (size_t i = 0; i < n; ++i) {
        const bool keep = n < 2 || (std::is_integral_v<T> && (i == 0 || i == n - 1));
        if (keep)
            std::copy(in(i), in(i) + width, out(i));
        else
            blendRows<T>(in(i == 0 ? 0 : i - 1), in(i), in(std::min(i + 1, n - 1)), out(i), width);
    }
}

// The kernel along one row of n values, from `in` to `out`.
template <class T> void filterRow(const T* in, T* out, size_t n) {
    if (n < 2) {
        std::copy(in, in + n, out);
        return;
    }
    blendRows<T>(in, in + 1, in + 2, out + 1, n - 2);
    if constexpr (std::is_integral_v<T>) {
        out[0] = in[0];
        out[n - 1] = in[n - 1];
    } else {
        blendRows<T>(in, in, in + 1, out, 1);
        blendRows<T>(in + n - 2, in + n - 1, in + n - 1, out + n - 1, 1);
    }
}

// The kernel along x and then y, plane by plane: a plane stays in cache for both.
template <class T> void filterPlanes(T* data, size_t sx, size_t sy, size_t sz) {
    forEachRowParallel(int(sz), [&](int z) {
        thread_local std::vector<T> along;
        along.resize(sx * sy);
        T* plane = data + size_t(z) * sx * sy;
        for (size_t y = 0; y < sy; ++y) filterRow(plane + y * sx, along.data() + y * sx, sx);
        filterLine<T>(
            sy, sx, [&](size_t i) { return along.data() + i * sx; },
            [&](size_t i) { return plane + i * sx; });
    });
}

// The kernel along z, in runs of the plane handed to one thread each; a run keeps the unfiltered
// previous and current layers.
template <class T> void filterDepth(T* data, size_t sx, size_t sy, size_t sz) {
    const size_t plane = sx * sy;
    const size_t chunks = (plane + kFilterChunk - 1) / kFilterChunk;
    forEachRowParallel(int(chunks), [&](int task) {
        const size_t from = size_t(task) * kFilterChunk, width = std::min(kFilterChunk, plane - from);
        T* base = data + from;
        std::vector<T> prev(width), cur(width);
        for (size_t k = 0; k < sz; ++k) {
            T* layer = base + k * plane;
            std::copy(layer, layer + width, cur.begin());
            const bool keep = sz < 2 || (std::is_integral_v<T> && (k == 0 || k == sz - 1));
            if (!keep)
                blendRows<T>(k == 0 ? cur.data() : prev.data(), cur.data(),
                             k + 1 < sz ? layer + plane : cur.data(), layer, width);
            prev.swap(cur);
        }
    });
}

template <class T> void filterAxes(T* data, size_t sx, size_t sy, size_t sz) {
    filterPlanes(data, sx, sy, sz);
    filterDepth(data, sx, sy, sz);
}

} // namespace

void filterThreeAxes(uint8_t* grid, size_t sizeX, size_t sizeY, size_t sizeZ) {
    filterAxes(grid, sizeX, sizeY, sizeZ);
}

void filterThreeAxes(float* grid, size_t sizeX, size_t sizeY, size_t sizeZ) {
    filterAxes(grid, sizeX, sizeY, sizeZ);
}

void smoothDensity(std::span<uint8_t> grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
    filterThreeAxes(grid.data(), size_t(sizeX), size_t(sizeY), size_t(sizeZ));
}

} // namespace vel
