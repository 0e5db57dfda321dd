// The MPR window and the mask on a synthetic 512 x 512 x 300 CT (0.7 mm pixels, 1.25 mm slices)
// made at start: building the editing volume, dragging the crosshair in a 1200 x 440 window, one
// brush application of radius 20, a fill of about 1 M voxels, the 3 M-voxel leak with its
// roll-back, and the memory the mask and the window add. Needs a display (xvfb-run) or
// QT_QPA_PLATFORM=offscreen.

#include "volume/mask_fill.h"
#include "volume/ui/mpr_window.h"
#include "volume/volume_build.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

using namespace vel;

namespace {

constexpr int kSize = 512, kSlices = 300;
constexpr int kMinFrames = 120;
constexpr qint64 kMinMilliseconds = 3000;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double bestSeconds(int runs, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, seconds(work));
    return best;
}

// Resident memory of the process in bytes.
long long residentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// Stored values with intercept -1024: a soft-tissue body (40 HU) in air, a bone ring, and a
// fluid-filled ball (30 HU) of radius 62 walled off by fat (-100 HU) at the middle.
int16_t ctValue(int x, int y, int z) {
    const float r = std::hypot(x - 256.0f, y - 256.0f);
    const float ball =
        std::sqrt((x - 256.0f) * (x - 256.0f) + (y - 256.0f) * (y - 256.0f) + (z - 150.0f) * (z - 150.0f));
    if (ball < 62) return 1024 + 30;
    if (ball < 66) return 1024 - 100;
    if (std::fabs(r - 150.0f - 10.0f * std::sin(z * 0.05f)) < 8) return 2024;
    return int16_t(r < 220 ? 1064 : 24);
}

Series syntheticSeries() {
    Series series;
    for (int k = 0; k < kSlices; ++k) {
        DicomImage im;
        im.rows = im.columns = kSize;
        im.bitsAllocated = 16;
        im.rescaleIntercept = -1024;
        im.windowCenter = 40;
        im.windowWidth = 400;
        im.instanceNumber = k + 1;
        im.seriesUid = "1.2.3";
        im.pixelSpacingX = im.pixelSpacingY = 0.7f;
        im.sliceNormal[2] = 1;
        im.columnCosineY = 1;
        im.imagePosition[2] = float(k) * 1.25f;
        im.pixels.resize(size_t(kSize) * kSize * 2);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint16_t v = uint16_t(ctValue(x, y, k));
                im.pixels[size_t(y * kSize + x) * 2] = uint8_t(v);
                im.pixels[size_t(y * kSize + x) * 2 + 1] = uint8_t(v >> 8);
            }
        series.images.push_back(std::move(im));
    }
    return series;
}

class SilentPrompts final : public WindowPrompts {
    std::optional<std::filesystem::path> savePath(QWidget*, const FileFilter&) override { return {}; }
    std::optional<std::filesystem::path> openPath(QWidget*, const FileFilter&) override { return {}; }
    void message(QWidget*, Icon, const QString&, const QString&) override {}
    bool print(QWidget*, const QImage&, const QString&, bool& cancelled) override {
        cancelled = true;
        return false;
    }
};

void leftMove(QWidget& w, QPoint pos) {
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w.mapToGlobal(pos)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Frames per second and processor milliseconds per frame while the left button drags the
// crosshair back and forth across one pane; every frame is painted before the next move.
void dragRate(MprWindow& w, MprPlane plane, const char* name) {
    const PixelRect r = w.imageRect(plane);
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu0 = std::clock();
    int frames = 0;
    for (; frames < kMinFrames || t.elapsed() < kMinMilliseconds; ++frames) {
        const int step = frames % (2 * r.width);
        const int x = r.left + (step < r.width ? step : 2 * r.width - 1 - step);
        leftMove(w, QPoint(x, r.top + (frames * 7) % r.height));
        w.repaint();
    }
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC / frames;
    std::printf("crosshair drag in the %-8s pane: %6.1f fps, %5.2f ms processor per frame\n", name,
                frames * 1000.0 / double(std::max<qint64>(1, t.elapsed())), cpuMs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Series series = syntheticSeries();
    VolumeState state;
    std::string message;
    const long long before = residentBytes();
    const double build = bestSeconds(
        3, [&] { buildVolume(state.volume, state.mask, state.mprView, series, 40, 400, message); });
    const long long afterBuild = residentBytes();
    std::printf("buildVolume 512x512x300:                  %.3f s (best of 3)\n", build);

    SilentPrompts prompts;
    QPointer<MprWindow> window;
    openMprWindow(window, state, prompts, series, 40, 400, {});
    window->resize(MprWindow::kWidth, MprWindow::kHeight);
    QApplication::processEvents();
    window->repaint();
    const long long afterOpen = residentBytes();
    dragRate(*window, MprPlane::axial, "axial");
    dragRate(*window, MprPlane::coronal, "coronal");
    const long long afterDrag = residentBytes();

    const double voxels = double(state.volume.voxelCount());
    std::printf("resident memory: volume and mask +%.0f MB (%.2f bytes per voxel), window open +%.1f MB, "
                "after dragging +%.1f MB\n",
                (afterBuild - before) / 1048576.0, (afterBuild - before) / voxels,
                (afterOpen - afterBuild) / 1048576.0, (afterDrag - afterBuild) / 1048576.0);
    std::printf("mask: %zu bytes for %.0f voxels\n", state.mask.bytes.size(), voxels);

    // Brush: radius 20 (33,401 voxels) at places along the body, painted and erased in turn.
    int applications = 0;
    const double brush = seconds([&] {
        for (int i = 0; i < 200; ++i, ++applications)
            paintSphere(state.mask, state.volume, 150 + i, 256, 40 + i, 20, i % 2 == 0 ? 1 : 0);
    });
    clearMask(state.mask);
    std::printf("paintSphere radius 20:                    %.3f ms per application\n",
                brush * 1000 / applications);

    int64_t added = 0;
    const double fill = bestSeconds(3, [&] {
        clearMask(state.mask);
        added = floodFill(state.mask, state.volume, 256, 256, 150, 20, 35);
    });
    std::printf("floodFill of the fluid ball:              %.3f s (%lld voxels)\n", fill, (long long)added);

    int64_t leak = 0;
    const double leakTime = bestSeconds(3, [&] {
        clearMask(state.mask);
        leak = floodFill(state.mask, state.volume, 256, 60, 150, 20, 90);
    });
    std::printf("floodFill leaking past 3,000,000 + roll-back: %.3f s (result %lld, mask count %llu)\n",
                leakTime, (long long)leak, (unsigned long long)state.mask.count);
    delete window.data();
    return 0;
}
