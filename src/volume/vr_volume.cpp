#include "volume/vr_volume.h"

#include "volume/parallel_rows.h"
#include "volume/slice_geometry.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr float kMinHu = -1000.0f, kHuRange = 3500.0f;
// Widths of the inner runs handed to one thread by the axis filters.
constexpr size_t kFilterChunk = 4096;

// The density byte of a Hounsfield value: (HU + 1000) / 3500 clamped to 0...1, x 255, truncated.
// Scaled before dividing so that whole values such as -300 HU land exactly on their byte.
uint8_t densityByte(double hu) {
    const double v = std::clamp(hu - double(kMinHu), 0.0, double(kHuRange));
    return uint8_t(v * 255.0 / double(kHuRange));
}

// Output index i of an axis sampled at scale 512/m (or 1): the source index trunc(i / g), exact.
int64_t sourceIndex(int64_t i, int32_t longest) {
    return longest > kVrMaxSide ? i * longest / kVrMaxSide : i;
}

bool cancelled(const VrBuildProgress* p) { return p && p->cancel.load(); }
void report(VrBuildProgress* p, int percent) {
    if (p) p->percent.store(percent);
}

int16_t sampleAt(const VrSourceSlice& slice, size_t pixel) {
    return int16_t(getU16le(slice.pixels + pixel * 2));
}

// The density byte of every stored value under one rescale: a look-up per voxel instead of the
// arithmetic, for the slices that share it (all of them, as a rule).
struct DensityTable {
    double slope = 1, intercept = 0;
    std::vector<uint8_t> bytes; // indexed by the stored value's 16 bits
    explicit DensityTable(const VrSourceSlice& slice)
        : slope(slice.rescaleSlope), intercept(slice.rescaleIntercept), bytes(65536) {
        for (size_t v = 0; v < bytes.size(); ++v)
            bytes[v] = densityByte(double(int16_t(uint16_t(v))) * slope + intercept);
    }
    bool fits(const VrSourceSlice& slice) const {
        return slice.rescaleSlope == slope && slice.rescaleIntercept == intercept;
    }
};

// One output slice k of the density grid.
void resampleSlice(uint8_t* out, const VrBuildPlan& src, const DensityTable& table, const int32_t size[3],
                   int32_t k) {
    const int32_t n = int32_t(src.slices.size());
    const bool average = int64_t(kVrMaxSide) * 100 < int64_t(src.longest) * 99; // g < 0.99
    const int32_t z0 = int32_t(std::min<int64_t>(n - 1, sourceIndex(k, src.longest)));
    const int32_t z1 = std::min(z0 + 1, n - 1);
    const VrSourceSlice& conv = src.slices[size_t(z0)];
    const double slope = conv.rescaleSlope, intercept = conv.rescaleIntercept;
    const VrSourceSlice* planes[2] = {&src.slices[size_t(z0)], &src.slices[size_t(z1)]};
    std::vector<int32_t> column(static_cast<size_t>(size[0]));
    for (int32_t i = 0; i < size[0]; ++i)
        column[size_t(i)] = int32_t(std::min<int64_t>(src.columns - 1, sourceIndex(i, src.longest)));
    for (int32_t j = 0; j < size[1]; ++j) {
        const int32_t r0 = int32_t(std::min<int64_t>(src.rows - 1, sourceIndex(j, src.longest)));
        const int32_t rowCount = average && r0 + 1 < src.rows ? 2 : 1;
        uint8_t* line = out + size_t(j) * size_t(size[0]);
        if (!average && table.fits(conv)) {
            const uint8_t* row = planes[0]->pixels + size_t(r0) * size_t(src.columns) * 2;
            for (int32_t i = 0; i < size[0]; ++i)
                line[i] = table.bytes[getU16le(row + size_t(column[size_t(i)]) * 2)];
            continue;
        }
        for (int32_t i = 0; i < size[0]; ++i) {
            const int32_t c0 = column[size_t(i)];
            double stored = 0;
            if (!average) {
                stored = sampleAt(*planes[0], size_t(r0) * size_t(src.columns) + size_t(c0));
            } else {
                const int32_t c1 = std::min(c0 + 1, src.columns - 1);
                int64_t sum = 0;
                for (const VrSourceSlice* plane : planes)
                    for (int32_t r = r0; r < r0 + rowCount; ++r) {
                        const size_t row = size_t(r) * size_t(src.columns);
                        sum += sampleAt(*plane, row + size_t(c0)) + sampleAt(*plane, row + size_t(c1));
                    }
                stored = double(sum) / double(4 * rowCount);
            }
            line[i] = densityByte(stored * slope + intercept);
        }
    }
}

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

template <class T> void filterThreeAxes(T* data, size_t sx, size_t sy, size_t sz) {
    filterPlanes(data, sx, sy, sz);
    filterDepth(data, sx, sy, sz);
}

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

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
                const uint8_t v =
                    vol.density[(size_t(at[2]) * size_t(vol.sizeY) + size_t(at[1])) * size_t(vol.sizeX) +
                                size_t(at[0])];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        vol.faceMin[face] = lo;
        vol.faceMax[face] = hi;
    }
}

} // namespace

void vrGridSize(int32_t columns, int32_t rows, int32_t slices, int32_t out[3]) {
    const int32_t longest = std::max({columns, rows, slices});
    const int32_t sizes[3] = {columns, rows, slices};
    for (int a = 0; a < 3; ++a)
        out[a] = int32_t(std::max<int64_t>(1, longest > kVrMaxSide ? int64_t(sizes[a]) * kVrMaxSide / longest
                                                                   : int64_t(sizes[a])));
}

void smoothDensity(std::span<uint8_t> grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
    filterThreeAxes(grid.data(), size_t(sizeX), size_t(sizeY), size_t(sizeZ));
}

bool buildGradientGrid(VrVolume& vol) {
    const int32_t longest = std::max({vol.sizeX, vol.sizeY, vol.sizeZ});
    int32_t r = 1;
    while (longest / r > kVrGradientMaxSide) ++r;
    const int64_t gx = ceilDiv(vol.sizeX, r), gy = ceilDiv(vol.sizeY, r), gz = ceilDiv(vol.sizeZ, r);
    vol.gradient.clear();
    vol.gradX = vol.gradY = vol.gradZ = 0;
    if (gx * gy * gz > kVrGradientMaxCells) return false;

    // Each cell the mean of its r^3 density bytes, indices clamped to the grid: the r x r rows of a
    // row of cells are summed first, then r neighbours of that sum.
    VrGrid<float> f(size_t(gx * gy * gz));
    const size_t sx = size_t(vol.sizeX), padded = size_t(gx * r);
    forEachRowParallel(int(gz), [&](int cz) {
        std::vector<uint32_t> rows(padded);
        for (int64_t cy = 0; cy < gy; ++cy) {
            std::fill(rows.begin(), rows.end(), 0u);
            for (int32_t dz = 0; dz < r; ++dz) {
                const int64_t z = std::min<int64_t>(int64_t(cz) * r + dz, vol.sizeZ - 1);
                for (int32_t dy = 0; dy < r; ++dy) {
                    const int64_t y = std::min<int64_t>(cy * r + dy, vol.sizeY - 1);
                    const uint8_t* row = vol.density.data() + size_t((z * vol.sizeY + y) * vol.sizeX);
                    for (size_t x = 0; x < sx; ++x) rows[x] += row[x];
                }
            }
            std::fill(rows.begin() + ptrdiff_t(sx), rows.end(), rows[sx - 1]);
            float* cells = f.data() + size_t((cz * gy + cy) * gx);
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
        return f.data() + size_t((z * gy + y) * gx);
    };
    forEachRowParallel(int(gz), [&](int z) {
        for (int64_t y = 0; y < gy; ++y) {
            const float *mid = row(y, z), *below = row(y - 1, z), *above = row(y + 1, z);
            const float *behind = row(y, z - 1), *ahead = row(y, z + 1);
            int8_t* cells = vol.gradient.data() + size_t((int64_t(z) * gy + y) * gx) * 4;
            for (int64_t x = 0; x < gx; ++x) {
                const int64_t left = std::max<int64_t>(x - 1, 0), right = std::min(x + 1, gx - 1);
                const float g[3] = {(mid[right] - mid[left]) / 2, (above[x] - below[x]) / 2,
                                    (ahead[x] - behind[x]) / 2};
                const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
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
            const uint8_t* row = vol.density.data() + (size_t(z) * vol.sizeY + y) * vol.sizeX;
            for (size_t b = 0; b < bx; ++b) {
                rowOwn[size_t(y) * bx + b] = rangeOf(row, xs.own[b]);
                rowReach[size_t(y) * bx + b] = rangeOf(row, xs.reach[b]);
            }
        }
        for (size_t by = 0; by < size_t(vol.brickY); ++by)
            for (size_t b = 0; b < bx; ++b) {
                ByteRange& own = planeOwn[size_t(z) * perPlane + by * bx + b];
                ByteRange& reach = planeReach[size_t(z) * perPlane + by * bx + b];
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

void buildBrickGrid(VrVolume& vol) {
    vol.brickX = int32_t(ceilDiv(vol.sizeX, kVrBrickSide));
    vol.brickY = int32_t(ceilDiv(vol.sizeY, kVrBrickSide));
    vol.brickZ = int32_t(ceilDiv(vol.sizeZ, kVrBrickSide));
    buildBrickRanges(vol);
    findFaceRanges(vol);
    vol.densityMin = 255;
    vol.densityMax = 0;
    for (size_t b = 0; b < vol.bricks.size(); b += 2) {
        vol.densityMin = std::min(vol.densityMin, vol.bricks[b]);
        vol.densityMax = std::max(vol.densityMax, vol.bricks[b + 1]);
    }
}

std::optional<VrBuildPlan> planVrVolume(const Series& series) {
    if (!checkSliceEligibility(series).empty()) return std::nullopt;
    const std::vector<OrderedSlice> order = orderSlices(series);
    const DicomImage& firstOrdered = series.images[order.front().imageIndex];
    double spacing = averageSliceSpacing(order);
    if (!(spacing > 0)) spacing = firstOrdered.sliceThickness;
    // Without a slice distance the volume has no depth: refused rather than drawn flat.
    if (!(spacing > 0)) return std::nullopt;

    VrBuildPlan plan;
    plan.columns = int32_t(series.images.front().columns);
    plan.rows = int32_t(series.images.front().rows);
    plan.longest = std::max({plan.columns, plan.rows, int32_t(order.size())});
    const size_t sliceBytes = size_t(plan.columns) * size_t(plan.rows) * 2;
    for (const OrderedSlice& s : order) {
        const DicomImage& im = series.images[s.imageIndex];
        if (im.pixels.size() < sliceBytes) return std::nullopt;
        plan.slices.push_back({im.pixels.data(), im.rescaleSlope, im.rescaleIntercept});
    }
    const DicomImage& first = series.images.front();
    plan.spacingX = first.pixelSpacingX;
    plan.spacingY = first.pixelSpacingY;
    std::copy(first.sliceNormal, first.sliceNormal + 3, plan.sliceNormal);
    plan.firstKey = order.front().key;
    plan.sliceSpacing = spacing;
    return plan;
}

bool fillVrVolume(VrVolume& out, const VrBuildPlan& plan, VrBuildProgress* progress) {
    VrVolume vol;
    int32_t size[3];
    const int32_t slices = int32_t(plan.slices.size());
    vrGridSize(plan.columns, plan.rows, slices, size);
    vol.sizeX = size[0];
    vol.sizeY = size[1];
    vol.sizeZ = size[2];
    vol.extent[0] = float(plan.columns) * plan.spacingX;
    vol.extent[1] = float(plan.rows) * plan.spacingY;
    vol.extent[2] = float(double(slices) * plan.sliceSpacing);
    const float largest = std::max({vol.extent[0], vol.extent[1], vol.extent[2]});
    for (int a = 0; a < 3; ++a) vol.half[a] = largest > 0 ? vol.extent[a] * 0.5f / largest : 0.5f;
    std::copy(plan.sliceNormal, plan.sliceNormal + 3, vol.sliceNormal);
    vol.firstKey = plan.firstKey;
    vol.sliceSpacing = plan.sliceSpacing;
    vol.sliceCount = slices;

    vol.density.resize(vol.voxelCount());
    const size_t plane = size_t(vol.sizeX) * size_t(vol.sizeY);
    std::atomic<int> done{0};
    const DensityTable table(plan.slices.front());
    forEachRowParallel(vol.sizeZ, [&](int k) {
        if (cancelled(progress)) return;
        resampleSlice(vol.density.data() + plane * size_t(k), plan, table, size, k);
        report(progress, 50 * ++done / vol.sizeZ);
    });
    if (cancelled(progress)) return false;
    smoothDensity(vol.density, vol.sizeX, vol.sizeY, vol.sizeZ);
    report(progress, 70);
    if (cancelled(progress)) return false;
    buildGradientGrid(vol);
    report(progress, 90);
    if (cancelled(progress)) return false;
    buildBrickGrid(vol);
    report(progress, 100);
    out = std::move(vol);
    return true;
}

bool buildVrVolume(VrVolume& out, const Series& series, std::string& message, VrBuildProgress* progress) {
    message = kMsgVrBuildFailed;
    const std::optional<VrBuildPlan> plan = planVrVolume(series);
    if (!plan || !fillVrVolume(out, *plan, progress)) return false;
    message.clear();
    return true;
}

bool refreshRegion(VrVolume& vol, const Mask& mask) {
    if (mask.generation == vol.regionGeneration) return false;
    vol.regionGeneration = mask.generation;
    if (mask.bytes.empty() || mask.bytes.size() != mask.voxelCount()) {
        const bool had = !vol.region.empty();
        vol.region.clear();
        return had;
    }
    vol.region.assign(vol.voxelCount(), 0);
    // An empty mask is not read: its untouched pages would become resident for nothing.
    if (mask.count == 0) return true;
    forEachRowParallel(vol.sizeZ, [&](int k) {
        const int32_t mz = std::min(int32_t(double(mask.sizeZ) / vol.sizeZ * k), mask.sizeZ - 1);
        for (int32_t j = 0; j < vol.sizeY; ++j) {
            const int32_t my = std::min(int32_t(double(mask.sizeY) / vol.sizeY * j), mask.sizeY - 1);
            uint8_t* out = vol.region.data() + (size_t(k) * vol.sizeY + j) * vol.sizeX;
            for (int32_t i = 0; i < vol.sizeX; ++i) {
                const int32_t mx = std::min(int32_t(double(mask.sizeX) / vol.sizeX * i), mask.sizeX - 1);
                out[i] = mask.bytes[mask.index(mx, my, mz)] ? 255 : 0;
            }
        }
    });
    return true;
}

} // namespace vel
