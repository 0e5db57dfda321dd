#include "app/selftest_vr.h"

#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"
#include "app/selftest_prompts.h"
#include "load/text_table.h"
#include "ui/toolbar.h"
#include "view/panes.h"
#include "volume/ui/vr_settings_dialog.h"
#include "volume/ui/vr_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vel {

namespace {

// The volume of a demo series builds in well under this; a hung build fails the step, not the run.
constexpr int kBuildMs = 120000;

struct ModeStep {
    const char* name;
    int preset;
};
constexpr ModeStep kModes[] = {{"composite", 3}, {"MIP", 8},    {"inverted MIP", 9},
                               {"MinIP", 10},    {"X-ray", 11}, {"isosurface", 12}};

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void click(QWidget& w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
}

void press(QWidget& w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The render area of a freshly drawn full frame.
QImage fullFrame(VrWindow& w) {
    w.renderFullFrameNow();
    return w.backBuffer().copy(w.renderArea());
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Distinct colours in the render area of the last frame: a frame of the volume has many, a blank
// or failed one a single colour.
size_t frameColours(const VrWindow& w) {
    const QImage img = w.backBuffer();
    const QRect area = w.renderArea().intersected(img.rect());
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4) colours.insert(img.pixel(x, y));
    return colours.size();
}

void runModes(VrWindow& w, const SelfTestCheck& check) {
    for (const ModeStep& m : kModes) {
        w.runCommand(vr::kPresetFirst + m.preset);
        w.renderFullFrameNow();
        const size_t colours = frameColours(w);
        check(std::string("3D: frame in mode ") + m.name,
              w.settings().render.preset == m.preset && colours >= 8,
              "preset " + std::to_string(w.settings().render.preset) + ", " + std::to_string(colours) +
                  " colours");
    }
}

void runViewsAndSwitches(VrWindow& w, const SelfTestCheck& check) {
    bool views = true;
    for (int v = 0; v < 6; ++v) {
        w.runCommand(vr::kViewFirst + v);
        views = views && w.camera().view == v;
    }
    check("3D: standard views 1-6", views, "a view was not selected");
    w.toolbarCommand(vr::kOrbitButton, {});
    const bool rotating = w.autoRotating();
    w.toolbarCommand(vr::kOrbitButton, {});
    check("3D: auto-rotation", rotating && !w.autoRotating(), "auto-rotation did not toggle");
}

// A ball painted into the session's mask: the region-only frame differs from the whole volume; the
// mask is emptied again afterwards. Then V puts the main window's active image, the volume series'
// middle one, into the volume (a colour image such as a fusion result has no slice to show).
void runRegionAndSlice(VrWindow& w, MainWindow& window, VolumeWindows& session, const SelfTestCheck& check) {
    const QImage whole = fullFrame(w);
    VolumeState& vs = session.volumeState();
    bool painted = session.prepareVolume(&w);
    if (painted) {
        const Volume& v = vs.volume;
        painted = paintSphere(vs.mask, v, v.sizeX / 2, v.sizeY / 2, v.sizeZ / 2, 20, 1) > 0;
        session.maskChanged();
    }
    w.runCommand(vr::kRegionFirst + 1);
    const QImage region = fullFrame(w);
    w.runCommand(vr::kRegionFirst + 0);
    check("3D: region shows the painted mask", painted && region != whole,
          painted ? "the region frame equals the whole volume" : "no mask could be painted");
    clearMask(vs.mask);
    session.maskChanged();
    Viewer& v = window.viewer();
    if (const int32_t s = session.volumeSeriesIndex(); s >= 0) {
        // Its middle image: one at the volume's edge lies on the box and hides in it.
        putSeriesInPane(v.view, v.series, v.view.activePane, s);
        setFrame(v.view, v.series, int(v.series[size_t(s)].images.size() / 2));
        window.refreshShell();
    }
    // Inside an opaque body the slice may lie behind the skin, so its picture is checked where the
    // volume lets it show (the window tests); here: the slice the volume holds is the active image.
    w.toggleSlice();
    const VrSlice& slice = w.slice();
    const DicomImage* image = paneImage(v.view, v.series, v.view.activePane);
    const bool built = image && slice.present() && slice.width == int32_t(image->columns) &&
                       slice.height == int32_t(image->rows) && slice.position > 0 && slice.position < 1;
    w.toggleSlice();
    check("3D: slice on 3D is the active image", built, "V built no slice of the active image");
}

// "Качество и палитра" from the settings menu: a coarser quality and another base palette each
// change the frame while the window is open; Esc closes it and puts the settings back.
constexpr int kPaletteA = 0, kPaletteB = 6;

void runSettingsWindow(VrWindow& w, const SelfTestCheck& check) {
    const QImage before = fullFrame(w);
    const RenderSettings saved = w.settings().render;
    bool shown = false, qualityChanged = false, paletteChanged = false;
    QTimer::singleShot(100, &w, [&] {
        auto* d = qobject_cast<VrSettingsDialog*>(QApplication::activeModalWidget());
        shown = d && d->windowTitle() == QString::fromUtf8(lookupText("vrSetTitle"));
        if (!d) return;
        const QRect quality = d->trackRect(VrSettingsDialog::kStep);
        click(*d, QPoint(quality.right() - 2, quality.center().y()));
        const QImage coarse = fullFrame(w);
        qualityChanged = coarse != before;
        // Two bases of the custom palette: the same shading, so only the uploaded table differs.
        click(*d, d->baseButton(kPaletteA).center());
        const QImage a = fullFrame(w);
        click(*d, d->baseButton(kPaletteB).center());
        paletteChanged = fullFrame(w) != a;
        press(*d, Qt::Key_Escape);
    });
    w.runCommand(vr::kQuality);
    const RenderSettings& now = w.settings().render;
    check("3D: settings window \"quality and palette\" opens from the settings menu", shown,
          "no settings window with its title");
    check("3D: quality and palette: quality changes the frame", qualityChanged, "the frame stayed the same");
    check("3D: quality and palette: palette changes the frame", paletteChanged, "the frame stayed the same");
    check("3D: quality and palette: Esc restores the settings",
          now.preset == saved.preset && now.stepScale == saved.stepScale &&
              now.custom.base == saved.custom.base && fullFrame(w) == before,
          "preset " + std::to_string(now.preset));
}

// Two clicks on the volume in measuring mode give one distance.
void runMeasuring(VrWindow& w, const SelfTestCheck& check) {
    w.toolbarCommand(vr::kMeasureButton, {});
    const bool measuring = w.mouseMode() == VrWindow::MouseMode::measure;
    const QPoint c = w.renderArea().center();
    const size_t before = w.measurements().size();
    click(w, c - QPoint(40, 0));
    click(w, c + QPoint(40, 0));
    const bool measured = w.measurements().size() == before + 1 && w.measurements().back().mm > 0;
    w.toolbarCommand(vr::kRotateButton, {});
    check("3D: measuring in the volume", measuring && measured,
          measuring ? "no distance after two clicks" : "measuring mode not selected");
}

// A snapshot taken, stepped through, saved as a copy and loaded back; the user's snapshot folder is
// left as it was.
void runSnapshots(VrWindow& w, ScriptedPrompts& prompts, const std::filesystem::path& folder,
                  const SelfTestCheck& check) {
    w.renderFullFrameNow();
    const size_t before = w.snapshots().paths.size();
    w.runCommand(vr::kSnapTake);
    const bool taken = w.snapshots().paths.size() == before + 1;
    std::error_code ec;
    const std::filesystem::path snap = taken ? w.snapshots().paths.back() : std::filesystem::path();
    check("3D: snapshot written", taken && std::filesystem::file_size(snap, ec) > 0 && !ec,
          "no snapshot file");
    if (!taken) return;
    w.runCommand(vr::kSnapPrevious);
    const bool stepped = w.snapshots().shown == int(before);
    const std::filesystem::path copy = folder / "selftest-vr-snapshot.png";
    std::filesystem::remove(copy, ec);
    prompts.paths = {copy};
    w.runCommand(vr::kSnapSave);
    check("3D: snapshot shown and saved as a copy", stepped && fileBytes(copy) == fileBytes(snap),
          stepped ? "the copy differs from the snapshot" : "the snapshot is not shown");
    press(w, Qt::Key_Escape);
    // An image of one colour shows plainly whether the loaded file is what the window draws.
    const std::filesystem::path other = folder / "selftest-vr-load.png";
    QImage plain(w.size(), QImage::Format_RGB32);
    plain.fill(QColor(255, 0, 255));
    plain.save(qpath(other));
    prompts.paths = {other};
    w.runCommand(vr::kSnapLoad);
    w.repaint();
    const bool loaded = w.snapshots().paths.size() == before + 2 && w.snapshots().shown == int(before) + 1;
    const QRgb centre = w.backBuffer().pixel(w.renderArea().center());
    check("3D: snapshot loaded and shown", loaded && centre == qRgb(255, 0, 255),
          loaded ? "the loaded image is not drawn" : "not loaded");
    press(w, Qt::Key_Escape);
    std::filesystem::remove(snap, ec);
}

void runPngAndPrint(VrWindow& w, ScriptedPrompts& prompts, const std::filesystem::path& folder,
                    const SelfTestCheck& check) {
    w.renderFullFrameNow();
    const std::filesystem::path png = folder / "selftest-vr.png";
    std::error_code ec;
    std::filesystem::remove(png, ec);
    prompts.paths = {png};
    w.runCommand(vr::kSavePng);
    const QImage back(qpath(png));
    check("3D: PNG saved", !back.isNull() && back.convertToFormat(QImage::Format_RGB32) == w.backBuffer(),
          back.isNull() ? "no PNG" : "the PNG differs from the frame");
    prompts.pdf = folder / "selftest-vr-print.pdf";
    std::filesystem::remove(prompts.pdf, ec);
    w.toolbarCommand(vr::kPrintButton, {});
    QFile pdf(qpath(prompts.pdf));
    check("3D: printed into a PDF file", pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-", "no PDF");
}

void runFullScreen(VrWindow& w, const SelfTestCheck& check) {
    w.toolbarCommand(vr::kScreenButton, {});
    QApplication::processEvents();
    const bool on = w.isFullScreenMode() && w.isFullScreen();
    w.toolbarCommand(vr::kScreenButton, {});
    QApplication::processEvents();
    check("3D: full screen on and off", on && !w.isFullScreenMode() && !w.isFullScreen(),
          on ? "still full screen" : "full screen not entered");
}

bool closeTo(QRgb c, int r, int g, int b) {
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

// The CFD package that VELDOR_SELFTEST_VIZ names, opened from the viz slot: its legend's colour bar
// (red at the top, dark blue at the bottom) is in the frame, and T recolours its slices there and
// back. Without a package named the step does not run.
void runViz(VrWindow& w, ScriptedPrompts& prompts, const SelfTestCheck& check) {
    const char* package = std::getenv("VELDOR_SELFTEST_VIZ");
    if (!package || !*package) return;
    prompts.paths = {std::filesystem::path(package)};
    w.runCommand(vr::kCfdButton);
    const QImage speed = fullFrame(w);
    press(w, Qt::Key_T);
    const QImage turbulence = fullFrame(w);
    press(w, Qt::Key_T);
    const bool restored = fullFrame(w) == speed;
    const int x = speed.width() - 33, middle = speed.height() / 2;
    const bool legend =
        closeTo(speed.pixel(x, middle - 75), 128, 0, 0) && closeTo(speed.pixel(x, middle + 75), 0, 0, 128);
    int recoloured = 0;
    for (int y = 0; y < speed.height(); y += 2)
        for (int xx = 0; xx < speed.width(); xx += 2)
            recoloured += speed.pixel(xx, y) != turbulence.pixel(xx, y);
    check("3D: viz package drawn with its legend, T recolours it", legend && recoloured > 500 && restored,
          "legend " + std::string(legend ? "shown" : "missing") + ", " + std::to_string(recoloured) +
              " pixels recoloured" + (restored ? "" : ", T twice did not restore the frame") +
              (prompts.lastMessage.isEmpty() ? "" : ": " + prompts.lastMessage.toStdString()));
}

} // namespace

void runVrSelfTest(MainWindow& window, const std::filesystem::path& folder, const SelfTestCheck& check) {
    VolumeWindows* windows = window.featureState<VolumeWindows>();
    if (!windows) return check("3D: feature present", false, "no 3D feature");
    runCommand(window.dispatcher(), cmd::kVr);
    QPointer<VrWindow>& shown = windows->vr;
    VrWindow* w = shown;
    check("3D: window opens", w && w->isVisible(), "no 3D window");
    if (!w) return;
    check("3D: themed toolbar", w->findChild<Toolbar*>(QString::number(vr::kToolbarId)) != nullptr,
          "the window has no themed toolbar");
    const bool ready = waitUntil([&] { return !shown || shown->ready(); }, kBuildMs);
    check("3D: volume built", ready && shown, "the build did not finish");
    if (ready && shown) {
        ScriptedPrompts script;
        PromptsScripted scripted(windows->scriptablePrompts, script);
        // On the window as it opened, before any mode or view changes what lies in front.
        runRegionAndSlice(*w, window, *windows, check);
        runModes(*w, check);
        runViewsAndSwitches(*w, check);
        runSettingsWindow(*w, check);
        runMeasuring(*w, check);
        runSnapshots(*w, script, folder, check);
        runPngAndPrint(*w, script, folder, check);
        runFullScreen(*w, check);
        runViz(*w, script, check);
    }
    if (shown) shown->close();
    QApplication::processEvents();
    check("3D: window closes", !shown || !shown->isVisible(), "still shown");
}

} // namespace vel
