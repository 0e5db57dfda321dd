// The 3D window driven like a user would: the background build, toolbar slots, menus, keys, mouse,
// measuring, snapshots, PNG, print, the settings window and the embedded form, on a synthetic CT.

#include "fake_prompts.h"
#include "load/log.h"
#include "load/text_table.h"
#include "qt_app.h"
#include "series_host.h"
#include "synthetic_series.h"
#include "temp_dir.h"
#include "volume/clut_file.h"
#include "volume/ui/vr_settings_dialog.h"
#include "volume/ui/vr_window.h"

#include <QTimer>

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace vel;
using namespace volume_test;
namespace fs = std::filesystem;
using testing_support::qtApp;
using testing_support::waitFor;

namespace {

// A click on the main part of a toolbar slot, where a user clicks.
void clickSlot(VrWindow& w, int id) {
    // The slot rectangle is mapped from global coordinates into the toolbar before the click; a
    // missing slot fails the test, and ASSERT returns from this void helper before any click is
    // sent.
    const std::optional<QRect> r = w.toolbar().buttonRect(id);
    ASSERT_TRUE(r) << id;
    testing_support::click(w.toolbar(), w.toolbar().mapFromGlobal(r->center()));
}

// Counts sample points whose RGB is not black, with alpha masked off, taking every third pixel in
// both directions with the edges included. A 30×30 area gives 10×10 = 100 samples, so the
// thresholds in the tests count samples, not pixels.
int litPixels(const QImage& img, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3) lit += (img.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

class VrWindowTest : public ::testing::Test {
  protected:
    // Points LOCALAPPDATA at a fresh temporary folder so that files the window writes, such as
    // VELDOR/vr-snaps, land where each test can find them and are not shared between tests.
    void SetUp() override {
        qtApp();
        qputenv("LOCALAPPDATA", QByteArray::fromStdString(appData.path().string()));
    }
    // The QPointer is null when the window has already deleted itself, for example after a failed
    // background build, so only a live window is deleted here.
    void TearDown() override {
        if (window) delete window.data();
    }
    // A ready top-level window, built in the background.
    VrWindow& open(const Series& series) {
        // The true argument selects the background build. The helper then polls until the volume
        // is ready and renders one full frame, so backBuffer() holds a finished picture before any
        // test reads it.
        EXPECT_TRUE(openVrWindow(window, settings, host, series, true));
        EXPECT_TRUE(waitFor([&] { return window && window->ready(); }));
        window->renderFullFrameNow();
        return *window;
    }

    // The temporary folder stands in for the user's app-data directory and also holds the log, the
    // PNG files and the dialog answers.
    testing_support::TempDir appData;
    VrSettings settings;
    FakePrompts prompts;
    SeriesHost host{prompts};
    // An alias into the host's state, so a test that paints voxels here changes the same mask the
    // window renders from.
    Mask& mask = host.state.mask;
    const Series phantom = vrPhantom(); // outlives the window: the build reads its pixels in place
    // A guarded pointer, so tests can observe that the window closed and deleted itself.
    QPointer<VrWindow> window;
};

} // namespace

TEST_F(VrWindowTest, BuildsInTheBackgroundAndShowsTheVolume) {
    ASSERT_TRUE(openVrWindow(window, settings, host, phantom, true));
    EXPECT_EQ(window->windowTitle(), "VELDOR VR");
    EXPECT_EQ(window->objectName(), "veldor_vr");
    EXPECT_EQ(window->size(), QSize(1100, 620));
    ASSERT_TRUE(waitFor([&] { return window->ready(); }));
    EXPECT_FALSE(window->building());
    window->renderFullFrameNow();
    const QImage frame = window->backBuffer();
    // The bottom 30 rows of the render area are left out of the count, and at least 200 lit
    // samples must remain.
    EXPECT_GT(litPixels(frame, window->renderArea().adjusted(0, 0, 0, -30)), 200);
    // The band behind the toolbar is black in the frame snapshots and PNG read.
    EXPECT_EQ(litPixels(frame, QRect(0, 0, frame.width(), window->toolbarHeight())), 0);
    // Opening again raises the same window.
    QPointer<VrWindow> same = window;
    // Passing a pointer that already guards a window raises that window instead of building a
    // second one.
    ASSERT_TRUE(openVrWindow(window, settings, host, phantom, true));
    EXPECT_EQ(window, same);
}

// A single image is not enough to build a volume. The synchronous path (false) reports this once
// and leaves no window.
TEST_F(VrWindowTest, SeriesThatCannotBuildGetsTheMessageAndNoWindow) {
    Series one = vrPhantom();
    one.images.resize(1);
    EXPECT_FALSE(openVrWindow(window, settings, host, one, false));
    EXPECT_TRUE(window.isNull());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "VELDOR VR");
    EXPECT_EQ(prompts.lastText().toStdString(), lookupText(kMsgVrBuildFailed));
    // In the background the window says so and closes.
    ASSERT_TRUE(openVrWindow(window, settings, host, one, true));
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
    // The background path adds a second message and closes the window, so one message is shown per
    // failed build.
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(VrWindowTest, EscDuringTheBuildClosesWithoutAMessage) {
    // A larger phantom keeps the build running long enough for the Escape to arrive before the
    // volume is ready.
    const Series large = vrPhantom(300);
    ASSERT_TRUE(openVrWindow(window, settings, host, large, true));
    testing_support::key(*window, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
    // Extra event-loop time lets any late, queued failure message appear before the check that
    // none did.
    testing_support::spin(50);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(VrWindowTest, NothingActsBeforeTheVolumeIsReady) {
    // An empty series never finishes building, so every input below reaches a window that is not
    // ready.
    VrWindow w(settings, host, {});
    for (int k = Qt::Key_1; k <= Qt::Key_7; ++k) testing_support::key(w, k);
    // Keys 1 to 7 map to presets when the window is ready; here the preset stays at its value of
    // 3.
    EXPECT_EQ(settings.render.preset, 3);
    w.toolbarCommand(vr::kMeasureButton, {});
    EXPECT_EQ(w.mouseMode(), VrWindow::MouseMode::rotate);
    w.show();
    w.repaint();
    EXPECT_FALSE(w.ready());
}

TEST_F(VrWindowTest, ToolbarSlotsAndMenus) {
    VrWindow& w = open(phantom);
    // Views.
    for (int v = 0; v < 6; ++v) {
        w.runCommand(vr::kViewFirst + v);
        EXPECT_EQ(w.camera().view, v);
        EXPECT_TRUE(w.toolbarMenu(vr::kViewsButton)[size_t(v)].checked);
    }
    // Presets and the window menu (3...9 after a separator).
    w.runCommand(vr::kPresetFirst + 8);
    EXPECT_EQ(settings.render.mode, ShadingMode::mip);
    const Menu windowMenu = w.toolbarMenu(vr::kWindowButton);
    // Eight entries: a leading separator followed by seven items, with item 6 checked after the
    // MIP preset.
    ASSERT_EQ(windowMenu.size(), 8u);
    EXPECT_EQ(windowMenu.front().kind, MenuItem::Kind::separator);
    EXPECT_TRUE(windowMenu[6].checked);
    EXPECT_EQ(w.toolbarMenu(vr::kPresetsButton).size(), 14u);
    // Mouse modes through the toolbar buttons; measuring cancels nothing else.
    struct Mode {
        int id;
        VrWindow::MouseMode mode;
    };
    // The list ends with rotate, so the window is left in its default mouse mode for the steps
    // that follow.
    for (const Mode& m :
         {Mode{vr::kPanButton, VrWindow::MouseMode::pan}, Mode{vr::kZoomButton, VrWindow::MouseMode::zoom},
          Mode{vr::kMeasureButton, VrWindow::MouseMode::measure},
          Mode{vr::kRotateButton, VrWindow::MouseMode::rotate}}) {
        clickSlot(w, m.id);
        EXPECT_EQ(w.mouseMode(), m.mode);
        EXPECT_EQ(w.toolbar().activeTool(), m.id);
    }
    // The overlay slot toggles: the first click turns overlays off and releases the button, and
    // the second click turns them back on.
    clickSlot(w, vr::kOverlayButton);
    EXPECT_FALSE(w.overlays());
    EXPECT_FALSE(w.toolbar().isPressed(vr::kOverlayButton));
    clickSlot(w, vr::kOverlayButton);
    EXPECT_TRUE(w.overlays());
    // Settings menu: slice, region modes, isosurface.
    w.runCommand(vr::kSliceOn);
    EXPECT_TRUE(settings.sliceOn);
    w.runCommand(vr::kSliceOn);
    EXPECT_FALSE(settings.sliceOn);
    w.runCommand(vr::kRegionFirst + 2);
    EXPECT_EQ(settings.regionMode, 2);
    w.runCommand(vr::kIsoFirst + 1);
    EXPECT_EQ(settings.isoIndex, 1);
    const Menu settingsMenu = w.toolbarMenu(vr::kSettingsButton);
    EXPECT_EQ(settingsMenu[0].text, "GPU");
    EXPECT_FALSE(settingsMenu[0].enabled);
    EXPECT_TRUE(settingsMenu[3].checked); // "Регион VR" while a region mode is on
    // Auto-rotation turns the camera about the volume's z axis on its timer.
    w.runCommand(vr::kViewFirst + 0);
    const Vec3 before = w.camera().forward;
    clickSlot(w, vr::kOrbitButton);
    EXPECT_TRUE(w.autoRotating());
    EXPECT_TRUE(waitFor([&] { return w.camera().forward != before; }));
    clickSlot(w, vr::kOrbitButton);
    EXPECT_FALSE(w.autoRotating());
    // The CFD slot says it is not there yet.
    clickSlot(w, vr::kCfdButton);
    EXPECT_TRUE(prompts.lastText().contains("недоступен"));
    // Full screen and back.
    clickSlot(w, vr::kScreenButton);
    EXPECT_TRUE(w.isFullScreenMode());
    testing_support::key(w, Qt::Key_F);
    EXPECT_FALSE(w.isFullScreenMode());
}

TEST_F(VrWindowTest, KeysChangePresetsRegionSliceAndRotation) {
    VrWindow& w = open(phantom);
    // Keys 1–3 select presets 0–2 and keys 4–7 select presets 10–13.
    const int expected[7] = {0, 1, 2, 10, 11, 12, 13};
    for (int i = 0; i < 7; ++i) {
        testing_support::key(w, Qt::Key_1 + i);
        EXPECT_EQ(settings.render.preset, expected[i]);
    }
    // Starting from 0, each R steps the region mode 0→1→2→0.
    for (int mode : {1, 2, 0}) {
        testing_support::key(w, Qt::Key_R);
        EXPECT_EQ(settings.regionMode, mode);
    }
    testing_support::key(w, Qt::Key_N);
    EXPECT_TRUE(w.autoRotating());
    testing_support::key(w, Qt::Key_N);
    EXPECT_FALSE(w.autoRotating());
    // V shows the main window's active image inside the volume.
    const Series series = vrPhantom();
    // The host's active image is set by hand. V places a slice on axis 0 at the centre of image 12
    // as a fraction of 24: (12 + 0.5) / 24 ≈ 0.521.
    host.slice.series = &series;
    host.slice.seriesIndex = 0;
    host.slice.image = 12;
    testing_support::key(w, Qt::Key_V);
    EXPECT_TRUE(settings.sliceOn);
    EXPECT_TRUE(w.slice().present());
    EXPECT_EQ(w.slice().axis, 0);
    EXPECT_FLOAT_EQ(w.slice().position, 12.5f / 24);
    testing_support::key(w, Qt::Key_V);
    EXPECT_FALSE(settings.sliceOn);
}

TEST_F(VrWindowTest, MouseRotatesZoomsAndPicksCubeFaces) {
    VrWindow& w = open(phantom);
    const QPoint start(300, 300);
    testing_support::press(w, start);
    testing_support::mouse(w, QEvent::MouseMove, start + QPoint(100, 0));
    testing_support::mouse(w, QEvent::MouseButtonRelease, start + QPoint(100, 0));
    // A 100-pixel horizontal drag leaves the forward vector 0.8 rad from the y axis. The clamp
    // keeps rounding from pushing acos out of its domain, and view -1 means no named view is set
    // any more.
    EXPECT_NEAR(std::acos(std::clamp(w.camera().forward[1], -1.0f, 1.0f)), 0.8f, 1e-4f);
    EXPECT_EQ(w.camera().view, -1);
    const float distance = w.camera().distance;
    testing_support::wheel(w, start, 120);
    // One wheel notch (delta 120) scales the camera distance by 0.9.
    EXPECT_FLOAT_EQ(w.camera().distance, distance * 0.9f);
    // The full frame follows once the input rests.
    EXPECT_FALSE(w.showsFullFrame());
    EXPECT_TRUE(waitFor([&] { return w.showsFullFrame(); }, 180000));
    // From above, the cube's front face is "S" and selects the view from above.
    w.runCommand(vr::kViewFirst + 4);
    // This repeats the orientation cube's placement. For a render area 600 wide, b = min(38, 50) =
    // 38, so the centre is 62 px from the right edge and 56 px below the toolbar.
    const int b = std::min(38, w.renderArea().width() / 12);
    const QPoint centre(w.width() - b - 24, w.toolbarHeight() + b + 18);
    EXPECT_EQ(w.cubeViewAt(centre), 4);
    w.runCommand(vr::kViewFirst + 0);
    // Clicking the cube's front face selects the view that face names, which here is the view
    // already set.
    testing_support::click(w, centre);
    EXPECT_EQ(w.camera().view, 0); // anterior: "A" in front
    w.runCommand(vr::kViewFirst + 2);
    testing_support::click(w, centre);
    EXPECT_EQ(w.camera().view, 2); // from the left the front face is "L"
}

TEST_F(VrWindowTest, MeasuringTwoClicksOnTheVolume) {
    VrWindow& w = open(phantom);
    w.setMouseMode(VrWindow::MouseMode::measure);
    const QRect area = w.renderArea();
    const QPoint c = area.center();
    testing_support::click(w, c - QPoint(60, 0));
    EXPECT_TRUE(w.pendingMeasure());
    // A point just inside the top-left corner of the render area misses the volume, so the pending
    // first point is dropped instead of becoming an endpoint.
    testing_support::click(w, QPoint(5, w.toolbarHeight() + 5)); // misses: cancels the first click
    EXPECT_FALSE(w.pendingMeasure());
    testing_support::click(w, c - QPoint(60, 0));
    testing_support::click(w, c + QPoint(60, 0));
    ASSERT_EQ(w.measurements().size(), 1u);
    // 120 pixels across the front face of a 40 mm wide box seen whole.
    EXPECT_GT(w.measurements()[0].mm, 2.0f);
    EXPECT_LT(w.measurements()[0].mm, 40.0f);
    // A resize changes the projection, so existing measurements are cleared.
    w.resize(900, 500);
    EXPECT_TRUE(w.measurements().empty());
}

TEST_F(VrWindowTest, SnapshotsPngAndPrint) {
    VrWindow& w = open(phantom);
    const fs::path folder = appData.path() / "VELDOR" / "vr-snaps";
    // K and the snapshots slot each write one numbered PNG, starting from snap_001.png.
    testing_support::key(w, Qt::Key_K);
    clickSlot(w, vr::kSnapshotsButton);
    ASSERT_EQ(w.snapshots().paths.size(), 2u);
    EXPECT_EQ(w.snapshots().paths[0], folder / "snap_001.png");
    EXPECT_EQ(w.snapshots().paths[1], folder / "snap_002.png");
    EXPECT_FALSE(QImage(QString::fromStdString((folder / "snap_001.png").string())).isNull());
    // ] shows the first snapshot. Escape leaves the viewer without closing the window, and [ from
    // no shown snapshot goes to the last one, index 1 of 2.
    testing_support::key(w, Qt::Key_BracketRight);
    EXPECT_EQ(w.snapshots().shown, 0);
    testing_support::key(w, Qt::Key_Escape);
    EXPECT_EQ(w.snapshots().shown, -1);
    EXPECT_TRUE(w.isVisible());
    testing_support::key(w, Qt::Key_BracketLeft);
    EXPECT_EQ(w.snapshots().shown, 1);
    // Shift+F3 copies the shown snapshot; Ctrl+F3 loads an image and shows it.
    prompts.paths.push_back(appData.path() / "copy.png");
    testing_support::key(w, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(fs::exists(appData.path() / "copy.png"));
    prompts.paths.push_back(appData.path() / "copy.png");
    testing_support::key(w, Qt::Key_F3, Qt::ControlModifier);
    // The loaded copy is added as a third snapshot and shown at once.
    EXPECT_EQ(w.snapshots().shown, 2);
    // An unreadable image says so and changes nothing.
    std::ofstream(appData.path() / "junk.png") << "no image";
    prompts.paths.push_back(appData.path() / "junk.png");
    testing_support::key(w, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(w.snapshots().paths.size(), 3u);
    EXPECT_TRUE(prompts.lastText().contains("не прочитано"));
    // With 999 snapshots present the next one overwrites snap_999.png.
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "snap_%03d.png", i);
        if (!fs::exists(folder / name)) std::ofstream(folder / name) << "x";
    }
    EXPECT_EQ(nextSnapshotPath(folder), folder / "snap_999.png");
    // PNG and print read the frame as drawn.
    testing_support::key(w, Qt::Key_Escape);
    prompts.paths.push_back(appData.path() / "view.png");
    clickSlot(w, vr::kSaveButton);
    const QImage saved(QString::fromStdString((appData.path() / "view.png").string()));
    EXPECT_EQ(saved.size(), w.size());
    clickSlot(w, vr::kPrintButton);
    EXPECT_EQ(prompts.printed.size(), w.size());
}

TEST_F(VrWindowTest, SettingsWindowKeepsOnDoneAndRestoresOnCancel) {
    RenderSettings s;
    int changes = 0;
    {
        // The callback counts every live edit. Five slider clicks and one base button give the six
        // changes checked below.
        VrSettingsDialog d(
            s, prompts, {}, [&] { ++changes; }, nullptr);
        EXPECT_EQ(d.size(), QSize(520, 460));
        for (auto slider : {VrSettingsDialog::kStep, VrSettingsDialog::kLo, VrSettingsDialog::kHi,
                            VrSettingsDialog::kAlpha, VrSettingsDialog::kBright})
            testing_support::click(d, d.trackRect(slider).center() + QPoint(40, 0));
        testing_support::click(d, d.baseButton(5).center());
        EXPECT_EQ(s.custom.base, 5);
        EXPECT_EQ(s.preset, kCustomPreset);
        EXPECT_NE(s.stepScale, 1.9f);
        testing_support::key(d, Qt::Key_Escape);
    }
    // Escape restored every value captured when the dialog opened: base 3, preset 3, step scale
    // 1.9, lo -1000, alpha 1.
    EXPECT_EQ(s.custom.base, 3);
    EXPECT_EQ(s.preset, 3);
    EXPECT_FLOAT_EQ(s.stepScale, 1.9f);
    EXPECT_FLOAT_EQ(s.custom.lo, -1000);
    EXPECT_FLOAT_EQ(s.custom.alpha, 1);
    EXPECT_GT(changes, 5);
    {
        VrSettingsDialog d(s, prompts, {}, {}, nullptr);
        // A click at the left end of the alpha track sets its lowest value, 0.2, and Return keeps
        // it after the dialog closes.
        testing_support::click(d, d.trackRect(VrSettingsDialog::kAlpha).topLeft() + QPoint(0, 5));
        testing_support::key(d, Qt::Key_Return);
    }
    EXPECT_FLOAT_EQ(s.custom.alpha, 0.2f);
    // A CLUT without its header says so and changes nothing; a good one selects "Своё".
    std::ofstream(appData.path() / "bad.clut") << "base 5\n";
    std::ofstream(appData.path() / "good.clut") << "VELDOR CLUT v1\nbase 20\n";
    VrSettingsDialog d(s, prompts, {}, {}, nullptr);
    prompts.paths.push_back(appData.path() / "bad.clut");
    testing_support::click(d, d.loadButton().center());
    EXPECT_EQ(s.custom.base, 3);
    EXPECT_TRUE(prompts.lastText().contains("не прочитана"));
    prompts.paths.push_back(appData.path() / "good.clut");
    testing_support::click(d, d.loadButton().center());
    EXPECT_EQ(s.custom.base, 12);
    EXPECT_EQ(s.preset, kCustomPreset);
    prompts.paths.push_back(appData.path() / "saved.clut");
    testing_support::click(d, d.saveButton().center());
    EXPECT_TRUE(fs::exists(appData.path() / "saved.clut"));
}

TEST_F(VrWindowTest, SettingsWindowOpensFromTheMenuOverTheWindow) {
    VrWindow& w = open(phantom);
    bool seen = false;
    // The timer fires inside the modal loop that runCommand starts. It checks that the dialog is
    // active and the window is disabled, then closes the dialog so runCommand can return.
    QTimer::singleShot(200, [&] {
        auto* d = qobject_cast<VrSettingsDialog*>(QApplication::activeModalWidget());
        seen = d && d->windowTitle() == "Качество и палитра" && !w.isEnabled();
        if (d) testing_support::key(*d, Qt::Key_Escape);
    });
    w.runCommand(vr::kQuality);
    EXPECT_TRUE(seen);
    // Closing the dialog enables the window again.
    EXPECT_TRUE(w.isEnabled());
}

// A lost OpenGL context hands the frames to the CPU twin with a log line: the window goes on
// showing the same picture, moves, and takes snapshots.
TEST_F(VrWindowTest, LostOpenGlContextHandsTheFramesToTheCpu) {
    // The log is opened in the temporary folder so the fallback line can be read back at the end.
    openLogAt(appData.path());
    VrWindow& w = open(phantom);
    if (!w.usesGl()) GTEST_SKIP() << "no OpenGL 3.3 here";
    const int lit = litPixels(w.backBuffer(), w.renderArea());
    ASSERT_GT(lit, 100);
    // Destroying the GL surface makes the context unusable, so the next full frame has to be drawn
    // on the CPU.
    w.renderer()->surface().destroy();
    w.renderFullFrameNow();
    EXPECT_FALSE(w.usesGl());
    // The CPU frame must light within 5% of the lit samples counted for the GL frame.
    EXPECT_NEAR(litPixels(w.backBuffer(), w.renderArea()), lit, lit / 20);
    const QPoint centre = w.renderArea().center();
    testing_support::press(w, centre);
    testing_support::mouse(w, QEvent::MouseMove, centre + QPoint(40, 10));
    testing_support::mouse(w, QEvent::MouseButtonRelease, centre + QPoint(40, 10));
    EXPECT_TRUE(waitFor([&] { return w.showsFullFrame(); }, 180000));
    EXPECT_GT(litPixels(w.backBuffer(), w.renderArea()), 100);
    w.takeSnapshot();
    EXPECT_EQ(w.snapshots().paths.size(), 1u);
    const fs::path logFile = logPath();
    // The log is closed before its file is read back.
    closeLog();
    std::ifstream log(logFile);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("renderVrFrame: OpenGL недоступен (контекст потерян), рендеринг на CPU"),
              std::string::npos);
}

TEST_F(VrWindowTest, EmbeddedFormCoversItsParentWithPresetThree) {
    // A non-default preset is set first, to show that embedding resets the preset to 3.
    settings.render.preset = 8;
    QWidget parent;
    parent.resize(500, 400);
    parent.show();
    ASSERT_TRUE(embedVrWindow(window, &parent, settings, host, phantom, true));
    EXPECT_EQ(settings.render.preset, 3);
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->geometry(), parent.rect());
    ASSERT_TRUE(waitFor([&] { return window->ready(); }));
    // An embedded form does not enter full screen.
    window->toggleFullScreen();
    EXPECT_FALSE(window->isFullScreenMode());
    int passes = 0;
    // The hook counts geometry passes, so a full frame must call it at least once.
    window->geometryPass = [&](QPainter&, const RenderConstants&, QSize) { ++passes; };
    window->renderFullFrameNow();
    EXPECT_GT(passes, 0);
}

TEST_F(VrWindowTest, PaintingTheFirstMaskVoxelShowsOnlyTheRegion) {
    // maskCountSeen of 0 records that no mask has been seen yet.
    settings.maskCountSeen = 0;
    VrWindow& w = open(phantom);
    EXPECT_EQ(settings.regionMode, 0);
    createMask(mask, 40, 32, 24);
    // One voxel is marked by hand, and count and generation are updated as painting would, so the
    // next full frame finds a new non-empty mask and switches region mode to 1.
    mask.bytes[mask.index(20, 16, 12)] = 1;
    mask.count = 1;
    ++mask.generation;
    w.renderFullFrameNow();
    EXPECT_EQ(settings.regionMode, 1);
    EXPECT_FALSE(w.volume().region.empty());
}
