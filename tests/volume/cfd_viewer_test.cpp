// The 3D window with a CFD package, driven as a user would: the "viz" slot and its dialog, the
// package view, geometry and legend in the frame, T for the turbulence colours, a broken package's
// warning, and VELDOR_VIZ at the first frame.

#include "fake_prompts.h"
#include "qt_app.h"
#include "series_host.h"
#include "synthetic_series.h"
#include "temp_dir.h"
#include "test_data.h"
#include "volume/ui/cfd_viewer.h"
#include "volume/ui/vr_window.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;
namespace fs = std::filesystem;
using testing_support::waitFor;

namespace {

bool near(QRgb c, int r, int g, int b) {
    return std::abs(qRed(c) - r) <= 3 && std::abs(qGreen(c) - g) <= 3 && std::abs(qBlue(c) - b) <= 3;
}

class CfdViewerWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::qtApp();
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(appData.path().string()));
        const fs::path script = testing_support::sourceDir() / "tests" / "volume" / "cfd_packages.py";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + packages.path().string() +
                               "' --no-bomb")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        if (window) delete window.data();
    }
    VrWindow& open() {
        EXPECT_TRUE(
            openVrWindow(window, settings, host, phantom, true, [](VrWindow& w) { attachCfdViewer(w); }));
        EXPECT_TRUE(waitFor([&] { return window && window->ready(); }, 60000));
        window->renderFullFrameNow();
        return *window;
    }
    QImage frame() {
        window->renderFullFrameNow();
        return window->backBuffer();
    }
    fs::path package(const char* name) { return packages.path() / (std::string(name) + ".zip"); }

    testing_support::TempDir appData, packages;
    VrSettings settings;
    FakePrompts prompts;
    SeriesHost host{prompts};
    const Series phantom = vrPhantom(); // outlives the window: the build reads its pixels in place
    QPointer<VrWindow> window;
};

// The legend's colour bar: red at the top, dark blue at the bottom.
void expectLegend(const QImage& img, const QRect& area, bool shown) {
    const int x = area.left() + area.width() - 33, middle = area.top() + area.height() / 2;
    EXPECT_EQ(near(img.pixel(x, middle - 75), 128, 0, 0), shown) << std::hex << img.pixel(x, middle - 75);
    EXPECT_EQ(near(img.pixel(x, middle + 75), 0, 0, 128), shown) << std::hex << img.pixel(x, middle + 75);
}

int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST_F(CfdViewerWindow, VizSlotLoadsThePackageOverTheVolume) {
    VrWindow& w = open();
    const QRect area = w.renderArea();
    const QImage before = frame();
    expectLegend(before, area, false);
    prompts.paths.push_back(package("full"));
    w.toolbarCommand(vr::kCfdButton, {});
    EXPECT_TRUE(prompts.messages.empty()) << prompts.lastText().toStdString();
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_TRUE(prompts.asked.back().filters.contains("*.zip"));
    EXPECT_FLOAT_EQ(w.camera().distance, 1.15f); // the package view
    const QImage speed = frame();
    expectLegend(speed, area, true);
    // Slices, streams and caps over the middle of the view.
    const QRect middle = area.adjusted(area.width() / 4, 40, -area.width() / 4, -40);
    EXPECT_GT(differing(before, speed, middle), 2000);
    // T: turbulence colours on the slices, and back.
    QKeyEvent t(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier);
    QApplication::sendEvent(&w, &t);
    const QImage turbulence = frame();
    EXPECT_GT(differing(speed, turbulence, middle), 500);
    QApplication::sendEvent(&w, &t);
    EXPECT_EQ(differing(speed, frame(), middle), 0);
    // The legend goes with the overlays.
    w.toolbarCommand(vr::kOverlayButton, {});
    expectLegend(frame(), area, false);
}

TEST_F(CfdViewerWindow, BrokenPackageWarnsAndLeavesNothingDrawn) {
    VrWindow& w = open();
    prompts.paths.push_back(package("full"));
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QApplication::sendEvent(&w, &b);
    expectLegend(frame(), w.renderArea(), true);
    prompts.paths.push_back(package("two_gon"));
    QApplication::sendEvent(&w, &b);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "VELDOR VR");
    EXPECT_EQ(prompts.messages[0].icon, WindowPrompts::Icon::warning);
    EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8("viz-пакет: slices: POLYGONS"));
    // The previous package is gone too: no legend, no geometry.
    expectLegend(frame(), w.renderArea(), false);
}

TEST_F(CfdViewerWindow, EnvironmentPackageLoadsAtTheFirstFrame) {
    qputenv(kVizEnv, QByteArray::fromStdString(package("full").string()));
    VrWindow& w = open();
    qunsetenv(kVizEnv);
    expectLegend(frame(), w.renderArea(), true);
    EXPECT_FLOAT_EQ(w.camera().distance, 1.15f);
}

// A broken package named by VELDOR_VIZ is reported once the first frame is on the screen: the HUD,
// drawn after the package's pass, is already in the frame the box opens over.
TEST_F(CfdViewerWindow, BrokenEnvironmentPackageWarnsOverTheFinishedFrame) {
    qputenv(kVizEnv, QByteArray::fromStdString(package("two_gon").string()));
    QImage shownAtMessage;
    prompts.onMessage = [&] { shownAtMessage = window ? window->backBuffer() : QImage(); };
    VrWindow& w = open();
    qunsetenv(kVizEnv);
    ASSERT_TRUE(waitFor([&] { return !prompts.messages.empty(); }, 5000));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8("viz-пакет: slices: POLYGONS"));
    const QRect area = w.renderArea();
    const QPoint hud(area.left() + 2, area.bottom() - 2);
    const QImage finished = frame();
    ASSERT_FALSE(shownAtMessage.isNull());
    EXPECT_EQ(shownAtMessage.pixel(hud), finished.pixel(hud));
    EXPECT_NE(finished.pixel(hud), qRgb(0, 0, 0));
}
