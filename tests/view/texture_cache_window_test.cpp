// The OpenGL viewport keeps image textures within a memory budget: a series larger than the budget,
// stepped through to its end and back, still shows each image's own pixels (an evicted texture whose
// name the driver hands out again must never be drawn for another image).

#include "dicom/dicom_writer.h"
#include "view/display_pipeline.h"

#include "viewer_window.h"

#include <filesystem>
#include <vector>

using namespace vel;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// 150 slices of 512 x 512 at 2 bytes: 75 MiB of textures against a 64 MiB budget.
constexpr int kSlices = 150;
constexpr int kSize = 512;
// A texture of another slice differs almost everywhere.
constexpr double kTolerated = 0.02;

// A pattern that differs on every slice, so a texture of the wrong image shows.
uint16_t sample(int x, int y, int z) { return uint16_t(((x / 8 + y / 8) * 37 + z * 211) & 0x3FF); }

fs::path writeSeries() {
    const fs::path dir = fs::temp_directory_path() / "veldor_texture_cache";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<uint16_t> pixels(size_t(kSize) * kSize);
    DicomSlice s;
    s.width = s.height = kSize;
    s.patientName = "TEXTURE^CACHE";
    s.windowWidth = 1024;
    s.windowLevel = -512; // the writer stores an intercept of -1024
    s.studyUid = "1.2.826.0.1.3680043.8.498.55.0";
    s.seriesUid = "1.2.826.0.1.3680043.8.498.55.1";
    s.frameOfReferenceUid = "1.2.826.0.1.3680043.8.498.55.2";
    s.pixels = pixels;
    for (int z = 0; z < kSlices; ++z) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) pixels[size_t(y) * kSize + size_t(x)] = sample(x, y, z);
        s.sliceIndex = z;
        s.sopInstanceUid = s.studyUid + "." + std::to_string(z + 10);
        if (!writeDicomSlice(dir / ("slice_" + std::to_string(z) + ".dcm"), s)) return {};
    }
    return dir;
}

class TextureCache : public ViewerWindow {
  protected:
    static void SetUpTestSuite() {
        ViewerWindow::SetUpTestSuite();
        folder = writeSeries();
        if (!folder.empty()) window->loadPaths({folder});
        wait(100);
        waitForReformats(*window);
    }

    // Share of the active pane's sampled pixels that differ from the CPU reference of the display shader
    // (the texts drawn over the image account for a few).
    static double differingShare() {
        window->viewer().switches.annotations = false;
        window->refreshShell();
        wait(30);
        const Viewer& v = window->viewer();
        const PaneGeometry g = activePane();
        QImage ref(g.rect.width(), g.rect.height(), QImage::Format_RGB32);
        renderPaneCpu(reinterpret_cast<uint32_t*>(ref.bits()), int(ref.bytesPerLine() / 4), ref.width(),
                      ref.height(), makeConstants(*g.image, drawViewOf(v.view, g, v.view.activePane), g.ops),
                      *g.image);
        const QImage frame = window->viewport().grabImage().convertToFormat(QImage::Format_RGB32);
        const double dpr = viewport()->devicePixelRatio();
        int differing = 0, sampled = 0;
        for (int y = 0; y < ref.height(); y += 7)
            for (int x = 0; x < ref.width(); x += 7, ++sampled) {
                const QRgb a = ref.pixel(x, y);
                const QRgb b = frame.pixel(int((g.rect.left + x) * dpr), int((g.rect.top + y) * dpr));
                differing += std::abs(qGray(a) - qGray(b)) > 4;
            }
        return double(differing) / std::max(1, sampled);
    }

    static inline fs::path folder;
};

} // namespace

TEST_F(TextureCache, ImagesBeyondTheBudgetShowTheirOwnPixelsAfterEviction) {
    ASSERT_FALSE(folder.empty()) << "could not write the series";
    if (!window->viewport().usesGl()) GTEST_SKIP() << "no OpenGL 3.3: the CPU path keeps no textures";
    ASSERT_EQ(window->viewer().series.front().images.size(), size_t(kSlices));
    runCommand(window->dispatcher(), cmd::kFirstImage);
    EXPECT_LT(differingShare(), kTolerated) << "first image";
    // Every image drawn once: the first ones leave the cache.
    for (int i = 1; i < kSlices; ++i) {
        runCommand(window->dispatcher(), cmd::kNextImage);
        viewport()->repaint(); // drawn now, not coalesced with the next step
        if (i % 37 == 0) { EXPECT_LT(differingShare(), kTolerated) << "image " << i; }
    }
    EXPECT_LT(differingShare(), kTolerated) << "last image";
    // Back to the start: these come back as new textures while others go.
    for (int i = 0; i < 20; ++i) {
        runCommand(window->dispatcher(), cmd::kPrevImage);
        EXPECT_LT(differingShare(), kTolerated) << "image " << kSlices - 2 - i;
    }
    runCommand(window->dispatcher(), cmd::kFirstImage);
    EXPECT_LT(differingShare(), kTolerated) << "first image again";
}
