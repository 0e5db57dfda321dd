#include "volume/vr_density.h"

#include "dicom/byte_order.h"
#include "volume/grid_index.h"
#include "volume/parallel_rows.h"
#include "volume/vr_volume.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vel {
namespace {

// The density byte of a Hounsfield value: (HU + 1000) / 3500 clamped to 0...1, x 255, truncated.
// Scaled before dividing so that whole values such as -300 HU land exactly on their byte.
uint8_t densityByte(double hu) {
    const double v = std::clamp(hu - double(kVrDensityMinHu), 0.0, double(kVrDensityRangeHu));
    return uint8_t(v * 255.0 / double(kVrDensityRangeHu));
}

// Output index i of an axis sampled at scale 512/m (or 1): the source index trunc(i / g), exact.
int64_t sourceIndex(int64_t i, int32_t longest) {
    return longest > kVrMaxSide ? i * longest / kVrMaxSide : i;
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

} // namespace

void resampleDensity(VrVolume& vol, const VrBuildPlan& plan, VrBuildProgress* progress) {
    const int32_t size[3] = {vol.sizeX, vol.sizeY, vol.sizeZ};
    std::atomic<int> done{0};
    const DensityTable table(plan.slices.front());
    forEachRowParallel(vol.sizeZ, [&](int k) {
        if (buildCancelled(progress)) return;
        resampleSlice(vol.density.data() + gridIndex(0, 0, size_t(k), size_t(vol.sizeX), size_t(vol.sizeY)),
                      plan, table, size, k);
        reportBuild(progress, 50 * ++done / vol.sizeZ);
    });
}

} // namespace vel
