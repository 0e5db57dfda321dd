// Volume rendering costs on a synthetic 512 x 512 x 300 CT generated at run time: building the VR
// grids, full-resolution still frames (1100 x 600) per mode with the GLSL ray caster (offscreen
// OpenGL) and the CPU twin, frames per second while dragging at the adaptive resolution and the
// resolution it settles at, and the memory of the grids. Run under a display (xvfb-run); mode names
// as arguments ("MIP", "composite", ...) limit the frames to those modes.

#include "load_average.h"
#include "volume/ui/vr_renderer.h"
#include "volume/vr_adaptive.h"

#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/resource.h>

using namespace vel;

namespace {

constexpr int kWidth = 1100, kHeight = 600;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the whole process (every thread, llvmpipe's included): on a shared machine
// this is what a frame costs, whatever the wall clock says.
double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Wall and processor time of one run of `work`.
struct Cost {
    double wall = 1e9, processor = 1e9;
};
Cost cost(const std::function<void()>& work) {
    const double before = processorSeconds();
    const double wall = seconds(work);
    return {wall, processorSeconds() - before};
}
Cost best(Cost a, Cost b) { return a.wall < b.wall ? a : b; }

// A CT-like body: soft tissue in an elliptic cylinder with a bone ring and a spine, air outside.
int16_t ctValue(int x, int y, int z) {
    const float dx = (x - 256.0f) / 220, dy = (y - 256.0f) / 170;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float spine = std::hypot(x - 256.0f, y - 360.0f);
    if (spine < 22 + 6 * std::sin(z * 0.2f)) return 1300 + 1024;
    if (std::fabs(r - 0.8f - 0.03f * std::sin(z * 0.05f)) < 0.04f) return 900 + 1024;
    if (r < 1) return int16_t(40 + 1024 + int(20 * std::sin(x * 0.3f) * std::cos(y * 0.2f)));
    return 24;
}

Series syntheticCt() {
    Series series;
    for (int k = 0; k < 300; ++k) {
        DicomImage im;
        im.rows = im.columns = 512;
        im.rescaleIntercept = -1024;
        im.pixelSpacingX = im.pixelSpacingY = 0.7f;
        im.imagePosition[2] = float(k) * 1.0f;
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

// FNV-1a of a grid's bytes: a faster build must give the same grids.
uint64_t checksum(const void* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    return h;
}

struct Mode {
    const char* name;
    int preset;
    bool flatEnds = true; // false: rays do not end where the table's colour stops changing
};
// "MIP-to-the-end" shows what MIP costs where the volume stays below the table's white.
constexpr Mode kModes[] = {{"composite", 3}, {"MIP", 8},    {"MIP-to-the-end", 8, false},
                           {"MinIP", 10},    {"X-ray", 11}, {"isosurface", 12}};

bool chosen(const Mode& m, int argc, char** argv) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], m.name) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const Series series = syntheticCt();
    VrVolume vol;
    std::string message;
    double build = 1e9;
    for (int i = 0; i < 3; ++i)
        build = std::min(build, seconds([&] { buildVrVolume(vol, series, message); }));
    std::printf("build %d x %d x %d: %.2f s (best of 3), load average %.1f\n", vol.sizeX, vol.sizeY,
                vol.sizeZ, build, bench::loadAverage());
    {
        // Where the build's time goes: the passes again on the finished grid (resampling is the rest).
        VrVolume parts = vol;
        const double smooth =
            seconds([&] { smoothDensity(parts.density, parts.sizeX, parts.sizeY, parts.sizeZ); });
        parts.density = vol.density;
        const double normals = seconds([&] { buildGradientGrid(parts); });
        const double bricks = seconds([&] { buildBrickGrid(parts); });
        std::printf("  smoothing %.2f s, normal grid %.2f s, bricks %.2f s\n", smooth, normals, bricks);
    }
    std::printf("grid checksums: density %016llx, normals %016llx, bricks %016llx\n",
                (unsigned long long)checksum(vol.density.data(), vol.density.size()),
                (unsigned long long)checksum(vol.gradient.data(), vol.gradient.size()),
                (unsigned long long)(checksum(vol.bricks.data(), vol.bricks.size()) ^
                                     checksum(vol.brickReach.data(), vol.brickReach.size()) * 31));
    std::printf("grid memory beyond the density: %.2f bytes per voxel (normals %.1f MB, bricks %.2f MB, "
                "region with a mask %.1f MB)\n",
                double(vol.extraBytes() + vol.voxelCount()) / double(vol.voxelCount()),
                vol.gradient.size() / 1e6, vol.bricks.size() / 1e6, vol.voxelCount() / 1e6);

    VrSettings settings;
    VrCamera camera;
    VrSlice slice;
    VrTransfer transfer;
    const VrScene scene{vol, transfer, slice};
    VrRenderer gl(scene, true);
    VrRenderer cpu(scene, false);
    std::printf("OpenGL: %s\n", gl.usesGl() ? "yes" : gl.glError().c_str());
    gl.volumeChanged();
    for (const Mode& m : kModes) {
        if (!chosen(m, argc, argv)) continue;
        selectPreset(settings.render, m.preset);
        transfer = makeTransfer(paletteForPreset(settings.render, m.preset));
        if (!m.flatEnds) {
            transfer.flatAbove = 2;
            transfer.flatBelow = -1;
        }
        gl.transferChanged();
        resetCamera(camera, vol.half, float(kWidth) / kHeight);
        rotateByDrag(camera, 40, -25);
        const RenderConstants k =
            makeRenderConstants(settings, camera, vol, transfer, slice, kWidth, kHeight);
        Cost tGl;
        for (int i = 0; i < 3; ++i) tGl = best(tGl, cost([&] { gl.render(k, kWidth, kHeight); }));
        const Cost tCpu = cost([&] { cpu.render(k, kWidth, kHeight); });
        std::printf("still %-14s GL %.2f s (processor %.2f s)   CPU %.2f s (processor %.2f s)   load %.1f\n",
                    m.name, tGl.wall, tGl.processor, tCpu.wall, tCpu.processor, bench::loadAverage());
    }

    // Dragging: 60 frames turning the camera, each at the adaptive resolution.
    for (const Mode& m : {kModes[0], kModes[1]}) {
        if (!chosen(m, argc, argv)) continue;
        selectPreset(settings.render, m.preset);
        transfer = makeTransfer(paletteForPreset(settings.render, m.preset));
        gl.transferChanged();
        resetCamera(camera, vol.half, float(kWidth) / kHeight);
        AdaptiveResolution adaptive;
        const int frames = 60;
        double total = 0, lastTen = 0;
        const double processorBefore = processorSeconds();
        for (int f = 0; f < frames; ++f) {
            rotateByDrag(camera, 6, 1);
            int w, h;
            adaptive.size(kWidth, kHeight, w, h);
            const RenderConstants k = makeRenderConstants(settings, camera, vol, transfer, slice, w, h);
            const double s = adaptive.scale();
            const double t = seconds([&] { gl.render(k, w, h); });
            adaptive.frameDone(t, s);
            total += t;
            if (f >= frames - 10) lastTen += t;
        }
        int w, h;
        adaptive.size(kWidth, kHeight, w, h);
        std::printf("drag %-10s GL %.1f fps over the last 10 frames (%.1f over all 60, processor %.0f ms a "
                    "frame), settled at %d x %d (scale %.2f), load %.1f\n",
                    m.name, 10 / lastTen, frames / total,
                    (processorSeconds() - processorBefore) * 1000 / frames, w, h, adaptive.scale(),
                    bench::loadAverage());
    }
    return 0;
}
