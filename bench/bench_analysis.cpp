// Subtraction and the time-intensity curve of a synthetic 300-frame 512 x 512 16-bit run, and the
// fusion of a 300-slice 512 x 512 CT with an 80-slice 128 x 128 PET-like overlay through the
// patient geometry. Best of three runs each.

#include "analysis/dsa.h"
#include "analysis/fusion.h"
#include "analysis/tic.h"
#include "dicom/byte_order.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace vel;

namespace {

// Wall clock and processor time (all threads) of the fastest of `runs` runs. On a machine shared
// with other work the processor time says what the work itself costs.
struct Timing {
    double wall = 1e9, cpu = 0;
};

Timing best(int runs, const std::function<void()>& work) {
    Timing t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        work();
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (wall < t.wall) t = {wall, cpu};
    }
    return t;
}

DicomImage image(uint32_t size, float spacing, float z, int seed) {
    DicomImage im;
    im.rows = im.columns = size;
    im.pixelSigned = true;
    im.rescaleIntercept = -1024;
    im.windowCenter = 40, im.windowWidth = 400;
    im.pixelSpacingX = im.pixelSpacingY = spacing;
    im.imagePosition[0] = im.imagePosition[1] = -179.2f;
    im.imagePosition[2] = z;
    im.hasPosition = im.hasOrientation = true;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(size) * size * 2);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            putU16le(bytes, uint16_t((x * 7 + y * 3 + uint32_t(seed) * 11) % 2000));
    im.pixels.assign(bytes.begin(), bytes.end());
    return im;
}

Series series(int count, uint32_t size, float spacing, float slice) {
    Series s;
    for (int k = 0; k < count; ++k) s.images.push_back(image(size, spacing, float(k) * slice, k));
    return s;
}

} // namespace

int main() {
    const Series run = series(300, 512, 0.7f, 1.0f);
    const Timing dsa = best(3, [&] { makeDsaImages(run); });
    const Timing tic = best(3, [&] { computeTic(run, {TicRegion::Shape::Ellipse, 100, 100, 400, 380}); });
    const Series ct = series(300, 512, 0.7f, 1.25f);
    const Series pet = series(80, 128, 2.8f, 4.6875f);
    size_t fused = 0;
    const Timing fusion = best(3, [&] { fused = makeFusionImages(ct, pet, 0.5f).images.size(); });
    std::printf("DSA, 300 x 512 x 512: %.3f s (processor %.3f s)\n", dsa.wall, dsa.cpu);
    std::printf("TIC (ellipse 300 x 280 px), 300 x 512 x 512: %.3f s (processor %.3f s)\n", tic.wall,
                tic.cpu);
    std::printf("fusion, 300 CT slices with 80 PET slices (%zu images): %.3f s (processor %.3f s)\n", fused,
                fusion.wall, fusion.cpu);
    return 0;
}
