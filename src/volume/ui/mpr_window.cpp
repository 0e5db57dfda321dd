/*
 * Sets up the MPR tool window on the host's shared volume state, and opens or raises the single
 * window. The constructor registers the command rows and starts the clock used by Ctrl-motion
 * preset stepping. Pane geometry splits the area between the toolbar and the status strip into
 * three equal columns, one per plane. Closing drops the measurements and tool state and frees the
 * voxels but keeps the volume's geometry. openMprWindow prepares the volume first, then shows,
 * raises or creates the window.
 */
#include "volume/ui/mpr_window.h"

#include "ui/export_capture.h"
#include "volume/ui/volume_text.h"

#include <QCloseEvent>

#include <algorithm>

namespace vel {

MprWindow::MprWindow(VolumeHost& host, QWidget* parent)
    : ToolWindow(mpr::toolbarButtons(), parent, Qt::Window), host_(host), state_(host.volumeState()),
      prompts_(host.prompts()), table_(std::make_unique<GreyTable>()) {
    setObjectName(QStringLiteral("veldor_mpr"));
    setWindowTitle(QStringLiteral("VELDOR MPR"));
    // Qt deletes the widget once it closes, so the QPointer held by openMprWindow's caller becomes
    // null and the next call creates a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    // Promises Qt that paintEvent covers every pixel, so no background erase happens first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Move events then arrive with no button held, which the hover brush outline and Ctrl-motion
    // preset stepping need.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(kWidth, kHeight);
    toolbar().setObjectName(QString::number(mpr::kToolbarId));
    addCommands();
    clock_.start();
}

MprWindow::~MprWindow() = default;

void MprWindow::setColours(const ThemeColours& colours) {
    colours_ = colours;
    update();
}

QRect MprWindow::paneArea() const {
    const int top = toolbarHeight();
    // Clamped to zero height when the window is shorter than the toolbar plus the status strip.
    return QRect(0, top, width(), std::max(0, height() - top - kStatusHeight));
}

PixelRect MprWindow::paneRect(MprPlane plane) const {
    const QRect area = paneArea();
    // Integer division: at width 1201 each pane is 400 wide and the last pixel column belongs to
    // no pane.
    const int w = area.width() / 3;
    return {int32_t(plane) * w, area.top(), w, area.height()};
}

PixelRect MprWindow::imageRect(MprPlane plane) const {
    return mprImageRect(state_.volume, plane, paneRect(plane));
}

// max(1, …) avoids dividing by zero on tiny windows, and the clamp sends leftover columns to
// sagittal: width 1201, x = 1200 gives 1200 / 400 = 3, clamped to 2.
MprPlane MprWindow::paneAt(int x) const { return MprPlane(std::clamp(x / std::max(1, width() / 3), 0, 2)); }

// Only the status strip is repainted.
void MprWindow::statusChanged() { update(0, height() - kStatusHeight, width(), kStatusHeight); }

QImage MprWindow::windowImage() { return captureWindow(this); }

void MprWindow::closeEvent(QCloseEvent* e) {
    measurements_.clear();
    measureOn_ = false;
    tool_ = MprTool::length;
    drag_ = {};
    setStatus({});
    setSlotPressed(mpr::kMeasureButton, false);
    // The sizes, spacing and flips stay, so the mask stays bound to them.
    releaseVoxels(state_.volume);
    e->accept();
}

void MprWindow::openDroppedPaths(const std::vector<std::filesystem::path>& paths) { host_.openPaths(paths); }

bool openMprWindow(QPointer<MprWindow>& window, VolumeHost& host,
                   const std::function<void(MprWindow&)>& setUp) {
    // An existing window serves as the parent for any prompt that prepareVolume raises.
    if (!host.prepareVolume(window ? static_cast<QWidget*>(window) : nullptr)) {
        if (window) window->update();
        return false;
    }
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
        window->update();
        return true;
    }
    window = new MprWindow(host);
    if (setUp) setUp(*window);
    window->show();
    const VolumeState& state = host.volumeState();
    // A bound but empty mask gets a hint in the new window's status.
    if (maskIsBound(state.mask, state.volume) && state.mask.count == 0)
        window->setStatus(textOf("mprEmptyOpen"));
    return true;
}

} // namespace vel
