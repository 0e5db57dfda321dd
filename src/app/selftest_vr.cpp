#include "app/selftest_vr.h"

#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"
#include "app/toolbar.h"
#include "volume/ui/vr_window.h"

#include <QApplication>
#include <QElapsedTimer>

#include <filesystem>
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
        w.runMenuItem(vr::kPresetFirst + m.preset);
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
        w.runMenuItem(vr::kViewFirst + v);
        views = views && w.camera().view == v;
    }
    check("3D: standard views 1-6", views, "a view was not selected");
    w.runMenuItem(vr::kRegionFirst + 2);
    const bool colour = w.settings().regionMode == 2;
    w.runMenuItem(vr::kRegionFirst + 0);
    check("3D: region modes", colour && w.settings().regionMode == 0, "region mode not set");
    w.toggleSlice();
    const bool sliceOn = w.settings().sliceOn;
    w.toggleSlice();
    check("3D: slice on 3D switch", sliceOn && !w.settings().sliceOn, "slice display did not toggle");
    w.toolbarCommand(vr::kOrbitButton, {});
    const bool rotating = w.autoRotating();
    w.toolbarCommand(vr::kOrbitButton, {});
    check("3D: auto-rotation", rotating && !w.autoRotating(), "auto-rotation did not toggle");
}

void runSnapshot(VrWindow& w, const SelfTestCheck& check) {
    w.renderFullFrameNow();
    const size_t before = w.snapshots().paths.size();
    w.takeSnapshot();
    const bool taken = w.snapshots().paths.size() == before + 1;
    std::error_code ec;
    const bool written = taken && std::filesystem::file_size(w.snapshots().paths.back(), ec) > 0 && !ec;
    check("3D: snapshot written", written, "no snapshot file");
    // The self-test leaves the user's snapshot folder as it was.
    if (taken) std::filesystem::remove(w.snapshots().paths.back(), ec);
}

} // namespace

void runVrSelfTest(MainWindow& window, const SelfTestCheck& check) {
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
        runModes(*w, check);
        runViewsAndSwitches(*w, check);
        runSnapshot(*w, check);
    }
    if (shown) shown->close();
    QApplication::processEvents();
    check("3D: window closes", !shown || !shown->isVisible(), "still shown");
}

} // namespace vel
