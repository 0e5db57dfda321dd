// Volume costs on synthetic data: buildVolume and both reformat series of a 512 x 512 x 600 CT
// series, the reformats of a 512 x 512 x 300 series built on a worker as after a load, a flood
// fill of 3,000,000 voxels, undo of a 1,000,000-voxel fill, and marching cubes on a 512 x 512 x 300 grid.
// Prints the best of three runs of each.

#include "volume/marching_cubes.h"
#include "volume/mask_fill.h"
#include "volume/mask_history.h"
#include "volume/reformat_build.h"
#include "volume/reformat_series.h"
#include "volume/volume_build.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>

using namespace vel;

namespace {

constexpr int kRuns = 3;

double bestSeconds(const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// A CT-like body: soft tissue in a cylinder, a bone ring, air outside; stored values with intercept -1024.
int16_t ctValue(int x, int y, int z) {
    const float r = std::hypot(x - 256.0f, y - 256.0f);
    const float bone = std::fabs(r - 120.0f - 10.0f * std::sin(z * 0.05f));
    if (bone < 8) return 2024;
    return int16_t(r < 200 ? 1064 : 24);
}

Series syntheticSeries(int slices) {
    Series series;
    for (int k = 0; k < slices; ++k) {
        DicomImage im;
        im.rows = im.columns = 512;
        im.rescaleIntercept = -1024;
        im.windowCenter = 40;
        im.windowWidth = 400;
        im.instanceNumber = k + 1;
        im.seriesUid = "1.2.3";
        im.pixelSpacingX = im.pixelSpacingY = 0.7f;
        im.imagePosition[2] = float(k) * 0.625f;
        im.pixels.resize(512 * 512 * 2);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                const uint16_t v = uint16_t(ctValue(x, y, k));
                im.pixels[size_t(y * 512 + x) * 2] = uint8_t(v);
                im.pixels[size_t(y * 512 + x) * 2 + 1] = uint8_t(v >> 8);
            }
        series.images.push_back(std::move(im));
    }
    return series;
}

} // namespace

int main() {
    const Series series = syntheticSeries(600);
    Volume volume;
    Mask mask;
    MprView view;
    std::string message;
    const double build = bestSeconds([&] { buildVolume(volume, mask, view, series, 40, 400, message); });
    std::printf("buildVolume 512x512x600:            %.3f s\n", build);

    std::optional<CellVolume> cell;
    const double cellTime = bestSeconds([&] { cell = buildCellVolume(series); });
    const double coronal =
        bestSeconds([&] { makeReformatSeries(*cell, series.images.front(), ReformatKind::coronal); });
    const double sagittal =
        bestSeconds([&] { makeReformatSeries(*cell, series.images.front(), ReformatKind::sagittal); });
    std::printf(
        "both reformat series 512x512x600:   %.3f s (cell volume %.3f, coronal %.3f, sagittal %.3f)\n",
        cellTime + coronal + sagittal, cellTime, coronal, sagittal);

    // As after a load: planned on this thread, sampled and cut on the worker, handed over when ready.
    const Series loaded = syntheticSeries(300);
    double startTime = 0;
    const double ready = bestSeconds([&] {
        ReformatBuilder builder;
        std::promise<void> done;
        const auto t0 = std::chrono::steady_clock::now();
        builder.start(loaded, 1, [&] { done.set_value(); });
        startTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        done.get_future().wait();
        builder.take();
    });
    std::printf("reformats of 512x512x300 on a worker: %.3f s to ready (%.4f s of it on the caller)\n", ready,
                startTime);

    // A 200 x 150 x 100 box of soft tissue: exactly 3,000,000 voxels, the most a fill may add.
    Volume box;
    box.sizeX = 256, box.sizeY = 256, box.sizeZ = 120;
    std::vector<int16_t> boxValues(box.voxelCount(), -1000);
    for (int z = 10; z < 110; ++z)
        for (int y = 50; y < 200; ++y)
            for (int x = 20; x < 220; ++x) boxValues[size_t(x) + 256 * (size_t(y) + 256 * size_t(z))] = 40;
    setOwnedVoxels(box, std::move(boxValues));
    Mask boxMask;
    int64_t added = 0;
    const double flood = bestSeconds([&] {
        createMask(boxMask, box.sizeX, box.sizeY, box.sizeZ);
        added = floodFill(boxMask, box, 100, 100, 50, 20, 90);
    });
    std::printf("floodFill of %lld voxels:        %.3f s\n", (long long)added, flood);

    // Undo of a 1,000,000-voxel fill on a 512 x 512 x 300 mask: keeping the state before it, and
    // putting it back.
    Mask big;
    createMask(big, 512, 512, 300);
    MaskHistory history;
    double keep = 0;
    const double undo = bestSeconds([&] {
        const auto start = std::chrono::steady_clock::now();
        history.record(big);
        keep = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (int z = 100; z < 140; ++z)
            for (int y = 100; y < 225; ++y)
                std::fill_n(big.bytes.begin() + ptrdiff_t(big.index(100, y, z)), 200, uint8_t(1));
        big.count = 1'000'000;
        history.undo(big);
    });
    std::printf("undo of a 1,000,000-voxel fill on 512x512x300: %.3f s (%.3f s of it keeping the state)\n",
                undo, keep);

    StlGrid grid;
    grid.sizeX = grid.sizeY = 512;
    grid.sizeZ = 300;
    grid.sx = grid.sy = 0.7f;
    grid.sz = 0.625f;
    grid.values.resize(size_t(512) * 512 * 300);
    for (int z = 0; z < 300; ++z)
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                grid.values[size_t(x) + 512 * (size_t(y) + 512 * size_t(z))] =
                    int16_t(ctValue(x, y, z) - 1024);
    size_t triangles = 0;
    const double mc = bestSeconds([&] {
        std::vector<StlVertex> vertices;
        triangles = extractIsosurface(grid, 300, vertices);
    });
    std::printf("marching cubes 512x512x300 at 300:  %.3f s (%zu triangles)\n", mc, triangles);
    return 0;
}
