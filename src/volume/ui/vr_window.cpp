// The 3D window itself: construction, its toolbar slots and menus, the commands they run, closing.

#include "volume/ui/vr_window.h"

#include "load/app_data.h"

#include <QCloseEvent>

namespace vel {

// The embedded form is a plain child widget, keeps its parent-given size and starts on preset 3.
// The preset is chosen before the transfer table is built from its palette.
VrWindow::VrWindow(VrSettings& settings, VolumeHost& host, Options options, QWidget* parent)
    : ToolWindow(vr::toolbarButtons(), parent, options.embedded ? Qt::Widget : Qt::Window),
      settings_(settings), host_(host), mask_(host.volumeState().mask), prompts_(host.prompts()),
      options_(options) {
    setObjectName(QStringLiteral("veldor_vr"));
    setWindowTitle(kVrTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::SizeAllCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (!options.embedded) resize(kWidth, kHeight);
    if (options.embedded) selectPreset(settings_.render, 3);
    transfer_ = makeTransfer(paletteForPreset(settings_.render, settings_.render.preset));
    // The camera is reset around volume_.half while the volume is still the default, unbuilt one.
    resetCamera(camera_, volume_.half, 0);
    toolbar().setObjectName(QString::number(vr::kToolbarId));
    addCommands();
    syncToolbar();

    // Repaints every 100 ms while started, so the build progress shows.
    progressTimer_.setInterval(100);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { update(); });
    restTimer_.setSingleShot(true);
    // When input rests, refineTimer is started with zero delay, so refineStep runs from the event
    // loop after events already waiting.
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        refineTimer_.start(0);
        update();
    });
    refineTimer_.setSingleShot(true);
    connect(&refineTimer_, &QTimer::timeout, this, [this] { refineStep(); });
    rotateTimer_.setInterval(kRotateMs);
    // Every 30 ms the camera turns one step and moved() asks for a reduced frame.
    connect(&rotateTimer_, &QTimer::timeout, this, [this] {
        autoRotateStep(camera_);
        moved();
    });
    sliceTimer_.setInterval(kSliceMs);
    connect(&sliceTimer_, &QTimer::timeout, this, [this] { pollSlice(); });
}

// Stops and joins any running build before the members it writes are destroyed.
VrWindow::~VrWindow() { stopWorker(); }

void VrWindow::uploadTransfer() {
    // The table is rebuilt from the current preset's palette before the renderer is told, so the
    // upload reads the new table.
    transfer_ = makeTransfer(paletteForPreset(settings_.render, settings_.render.preset));
    if (renderer_) renderer_->transferChanged();
    sceneChanged();
}

std::filesystem::path VrWindow::snapshotFolder() {
    const std::filesystem::path base = appDataDir();
    // Empty when there is no app-data folder.
    return base.empty() ? base : base / "vr-snaps";
}

void VrWindow::setColours(const ThemeColours& colours) {
    colours_ = colours;
    update();
}

void VrWindow::syncToolbar() {
    auto set = [this](int id, bool on) { setSlotPressed(id, on); };
    set(vr::kOverlayButton, overlays_);
    set(vr::kOrbitButton, rotateTimer_.isActive());
    set(vr::kRotateButton, mouseMode_ == MouseMode::rotate);
    set(vr::kPanButton, mouseMode_ == MouseMode::pan);
    set(vr::kZoomButton, mouseMode_ == MouseMode::zoom);
    set(vr::kMeasureButton, mouseMode_ == MouseMode::measure);
}

QRect VrWindow::renderArea() const {
    const int top = toolbarHeight();
    return QRect(0, top, width(), std::max(1, height() - top));
}

void VrWindow::selectPresetIndex(int index) {
    selectPreset(settings_.render, index);
    uploadTransfer();
}

void VrWindow::setMouseMode(MouseMode mode) {
    mouseMode_ = mode;
    // Switching modes drops a half-finished measurement.
    pending_.reset();
    syncToolbar();
    update();
}

void VrWindow::toggleAutoRotation() {
    if (rotateTimer_.isActive())
        rotateTimer_.stop();
    else
        rotateTimer_.start();
    syncToolbar();
    moved();
}

void VrWindow::toggleSlice() {
    settings_.sliceOn = !settings_.sliceOn;
    if (settings_.sliceOn) {
        sliceTimer_.start();
        pollSlice();
    } else {
        sliceTimer_.stop();
    }
    sceneChanged();
}

void VrWindow::setRegionMode(int mode) {
    // Clamped into range: with three modes, 5 becomes 2 and -1 becomes 0. The renderer is told
    // only when refreshRegion reports a change.
    settings_.regionMode = std::clamp(mode, 0, kRegionModes - 1);
    if (refreshRegion(volume_, mask_) && renderer_) renderer_->regionChanged();
    sceneChanged();
}

// Steps 0, 1, 2, then back to 0.
void VrWindow::cycleRegionMode() { setRegionMode((settings_.regionMode + 1) % kRegionModes); }

void VrWindow::resizeEvent(QResizeEvent* e) {
    ToolWindow::resizeEvent(e);
    // Measurements hold window pixel points, so they no longer fit after a resize and are cleared.
    measurements_.clear();
    pending_.reset();
    moved();
}

void VrWindow::closeEvent(QCloseEvent* e) {
    // A running build is stopped and joined before anything it writes goes away.
    stopWorker();
    progressTimer_.stop();
    rotateTimer_.stop();
    sliceTimer_.stop();
    restTimer_.stop();
    refineTimer_.stop();
    // The slice display is turned off and the renderer destroyed, with its GL objects, before the
    // close is accepted.
    settings_.sliceOn = false;
    ready_ = false;
    renderer_.reset();
    e->accept();
}

} // namespace vel
