// The 3D window's mouse, keys, measuring, slice polling, snapshots, PNG, print and settings.

#include "dicom/atomic_file.h"
#include "ui/export_image.h"
#include "volume/ui/volume_text.h"
#include "volume/ui/vr_settings_dialog.h"
#include "volume/ui/vr_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

#include <fstream>
#include <iterator>

namespace vel {
namespace {

FileFilter imageFilter(const QString& name) {
    // The filter defaults the suffix to png; name is the suggested file name, empty when opening.
    return {fileFilterText("imagesPngJpgBmp", "*.png *.jpg *.jpeg *.bmp"), QStringLiteral("png"), name};
}

// Going through UTF-16 keeps non-ASCII characters in the path intact for display and for QImage
// loading.
QString shown(const std::filesystem::path& p) { return QString::fromStdU16String(p.u16string()); }

// The key's message about a file.
QString fileText(const char* key, const std::filesystem::path& p) {
    // formatText takes a C string, so the shown path is passed as UTF-8.
    return formatText(key, shown(p).toUtf8().constData());
}

} // namespace

void VrWindow::moved() {
    // lastMove_ is what drawLiveFrame checks to decide the view is still moving; restarting it,
    // stopping the band refinement and rearming the rest timer together abandon any half-built
    // full frame.
    lastMove_.restart();
    refineTimer_.stop();
    restTimer_.start(kRestMs);
    update();
}

void VrWindow::mousePressEvent(QMouseEvent* e) {
    // Focus is taken first so that keys reach this window even when the click itself is ignored
    // below.
    setFocus();
    const QPoint pos = e->position().toPoint();
    // Clicks in the toolbar strip, other buttons and any click before the volume is ready do
    // nothing here.
    if (!ready_ || e->button() != Qt::LeftButton || pos.y() < toolbarHeight()) return;
    if (snapshots_.shown >= 0) {
        // While a snapshot is shown, a click only dismisses it and starts no drag or measure.
        snapshots_.shown = -1;
        return update();
    }
    if (overlays_) {
        // With overlays on, a click on a visible face of the orientation cube selects that face's
        // standard view instead of dragging.
        const int view = cubeViewAt(pos);
        if (view >= 0) {
            selectStandardView(camera_, view);
            return moved();
        }
    }
    if (mouseMode_ == MouseMode::measure) return measureClick(pos);
    dragging_ = true;
    dragOrigin_ = pos;
    // Grabbing the mouse keeps move events coming when the drag leaves the window, until
    // mouseReleaseEvent releases it.
    grabMouse();
}

void VrWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const QPoint pos = e->position().toPoint();
    // Deltas are taken from the last event, not the press point, because dragOrigin_ moves with
    // every event; the drag functions therefore get small increments.
    const float dx = float(pos.x() - dragOrigin_.x()), dy = float(pos.y() - dragOrigin_.y());
    dragOrigin_ = pos;
    if (dx == 0 && dy == 0) return;
    switch (mouseMode_) {
    case MouseMode::rotate:
        // In rotate mode, Shift moves the light rather than the camera.
        if (e->modifiers() & Qt::ShiftModifier)
            lightByDrag(settings_.light, dx, dy);
        else
            rotateByDrag(camera_, dx, dy);
        break;
    case MouseMode::pan:
        panByDrag(camera_, dx, dy);
        break;
    case MouseMode::zoom:
        zoomByDrag(camera_, dy);
        break;
    case MouseMode::measure:
        // Measure mode never sets dragging_, so this case returns without calling moved.
        return;
    }
    moved();
}

void VrWindow::mouseReleaseEvent(QMouseEvent*) {
    // Any button's release ends the drag, not only the left one.
    if (!dragging_) return;
    dragging_ = false;
    releaseMouse();
}

void VrWindow::wheelEvent(QWheelEvent* e) {
    if (!ready_ || e->angleDelta().y() == 0) return;
    // Only the sign of the vertical wheel delta counts, so each event zooms one step whatever its
    // size.
    zoomByWheel(camera_, e->angleDelta().y() > 0);
    moved();
}

void VrWindow::measureClick(QPoint pos) {
    const QRect area = renderArea();
    // The click is made relative to the render area, and measurePoint gives a point in the volume
    // or nothing when the ray misses.
    const auto hit =
        measurePoint(camera_, volume_.half, volume_.extent, settings_.clip, float(pos.x() - area.left()),
                     float(pos.y() - area.top()), area.width(), area.height());
    if (!hit) {
        // A miss discards a half-finished measurement, so the next hit starts a new one.
        pending_.reset();
        return update();
    }
    if (!pending_) {
        pending_ = {pos, *hit};
        return update();
    }
    const Vec3 d = sub(*hit, pending_->second);
    // The length is the straight distance between the two 3D points; for example, hits differing
    // by (3, 4, 0) store 5, which measurementText treats as millimetres.
    measurements_.push_back({pending_->first, pos, std::sqrt(dot(d, d))});
    pending_.reset();
    update();
}

void VrWindow::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    // Escape works even before the volume is ready: it first hides a shown snapshot, and only a
    // second press closes the window.
    if (key == Qt::Key_Escape) {
        if (snapshots_.shown >= 0) {
            snapshots_.shown = -1;
            return update();
        }
        close();
        return;
    }
    if (!ready_) return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
    static constexpr int kDigitPresets[7] = {0, 1, 2, 10, 11, 12, 13};
    // Digits 1 to 7 pick presets through the table, so for example key 4 selects preset index 10,
    // not 3.
    if (key >= Qt::Key_1 && key <= Qt::Key_7) return selectPresetIndex(kDigitPresets[key - Qt::Key_1]);
    switch (key) {
    case Qt::Key_B:
        return runCommand(vr::kCfdButton);
    case Qt::Key_K:
        return takeSnapshot();
    case Qt::Key_N:
        return toggleAutoRotation();
    case Qt::Key_R:
        return cycleRegionMode();
    case Qt::Key_T:
        if (cfdColouring) cfdColouring(*this);
        return;
    case Qt::Key_V:
        return toggleSlice();
    case Qt::Key_BracketRight:
        return showNextSnapshot();
    case Qt::Key_BracketLeft:
        return showPreviousSnapshot();
    case Qt::Key_F:
        return toggleFullScreen();
    case Qt::Key_F3:
        // Ctrl is tested first, so Ctrl+Shift+F3 loads rather than saves.
        if (ctrl) return loadSnapshot();
        if (shift) return saveSnapshotCopy();
        return;
    default:
        // Keys not handled here go to QWidget so the default handling still applies.
        QWidget::keyPressEvent(e);
    }
}

void VrWindow::pollSlice() {
    if (!settings_.sliceOn || !ready_) return;
    const SliceRequest request = host_.activeSlice();
    // refreshSlice returns true only when the host's active slice changed the stored slice; only
    // then is the renderer told and the scene version bumped, which makes every cached frame
    // stale.
    if (refreshSlice(slice_, sliceKey_, volume_, request)) {
        if (renderer_) renderer_->sliceChanged();
        sceneChanged();
    }
}

void VrWindow::takeSnapshot() {
    // The snapshot is the back buffer, i.e. the last painted frame including overlays and
    // measurements.
    if (!ready_ || backBuffer_.isNull()) return;
    const std::filesystem::path folder = snapshotFolder();
    std::error_code ec;
    // A failure to create the folder is not reported here; it surfaces as a failed write below.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = nextSnapshotPath(folder);
    std::string error;
    if (folder.empty() || !writeImageFile(backBuffer_, path, ExportFormat::png, error)) {
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle, fileText("snapNotSaved", path));
        return;
    }
    snapshots_.append(path);
}

void VrWindow::showNextSnapshot() {
    snapshots_.next();
    update();
}

void VrWindow::showPreviousSnapshot() {
    snapshots_.previous();
    update();
}

void VrWindow::loadSnapshot() {
    const auto path = prompts_.openPath(this, imageFilter({}));
    if (!path) return;
    // The file is decoded once to reject unreadable images before it joins the list; it is then
    // shown straight away as the last entry.
    if (QImage(shown(*path)).isNull()) {
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle, fileText("imageNotRead", *path));
        return;
    }
    snapshots_.append(*path);
    snapshots_.shown = int(snapshots_.paths.size()) - 1;
    update();
}

void VrWindow::saveSnapshotCopy() {
    if (snapshots_.paths.empty()) return;
    const std::filesystem::path& source =
        snapshots_.paths[size_t(snapshots_.shown >= 0 ? snapshots_.shown : int(snapshots_.paths.size()) - 1)];
    const auto target = prompts_.savePath(this, imageFilter(QStringLiteral("VELDOR-VR.png")));
    if (!target) return;
    std::ifstream in(source, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read that stopped for any reason other than end of file counts as failure; an empty read
    // is also refused below.
    if (!in.good() && !in.eof()) {
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle, fileText("snapNotRead", source));
        return;
    }
    if (bytes.empty() || !writeFileAtomically(*target, bytes))
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle, fileText("snapNotSaved", *target));
}

void VrWindow::savePng() {
    if (!ready_ || backBuffer_.isNull()) return;
    // The frame is taken before the modal dialog, which can let paintEvent redraw backBuffer_; the
    // QImage copy keeps the pixels as they were when Save was chosen.
    const QImage frame = backBuffer_;
    const auto path = prompts_.savePath(this, imageFilter(QStringLiteral("VELDOR-VR.png")));
    if (!path) return;
    std::string error;
    if (!writeImageFile(frame, *path, ExportFormat::png, error))
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle,
                         formatText("pngNotSaved", error.c_str()));
}

void VrWindow::printView() {
    if (!ready_ || backBuffer_.isNull()) return;
    bool cancelled = false;
    prompts_.print(this, backBuffer_, kVrTitle, cancelled);
}

void VrWindow::openSettingsWindow() {
    VrSettingsDialog dialog(
        settings_.render, prompts_, colours_, [this] { uploadTransfer(); }, this);
    setEnabled(false);
    // The dialog is a child of this window, so disabling the window would disable it too; it is
    // re-enabled explicitly.
    dialog.setEnabled(true);
    dialog.exec();
    setEnabled(true);
    uploadTransfer();
}

void VrWindow::openDroppedPaths(const std::vector<std::filesystem::path>& paths) { host_.openPaths(paths); }

} // namespace vel
