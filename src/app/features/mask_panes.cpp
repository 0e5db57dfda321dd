/*
 * Builds the context the mask commands run in from the main window's viewer and the shared volume
 * state, and turns the viewport's mouse events into mask edits while edit mode is on. A left press
 * makes the pane under the pointer active, records one undo step and starts a stroke. Each move
 * with the button held applies editAt again, and the release ends the stroke. editAt maps the
 * pointer through the pane's geometry into image coordinates and passes the point to editMaskAt
 * with that pane's window values. When the mask changes, the status count, the viewport and any
 * open MPR window refresh; hovering stores the pointer so the brush outline can be drawn.
 */
#include "app/features/mask_panes.h"

#include "app/features/feature_window.h"
#include "app/features/volume_windows.h"
#include "load/text_table.h"
#include "view/pane_geometry.h"
#include "view/panes.h"
#include "view/viewer.h"
#include "view/viewport.h"

#include <QEvent>
#include <QMouseEvent>

namespace vel {

// The status callback captures `w` by reference, so the returned context must not outlive the
// window.
MaskCommandContext maskCommandContext(FeatureWindow& w, VolumeWindows& vw) {
    const Viewer& v = w.viewer();
    return MaskCommandContext{vw.volumeState(),
                              vw.prompts(),
                              &w.widget(),
                              v.series,
                              volumeSeries(v.view, v.series),
                              v.view.wc,
                              v.view.ww,
                              [&w](const QString& text) { w.setStatusMessage(text); }};
}

QString maskCountText(uint64_t voxels) {
    // The count is widened to unsigned long long so the variadic argument has one fixed type on
    // every platform.
    return QString::asprintf(lookupText("maskVoxels"), static_cast<unsigned long long>(voxels));
}

QString maskCountStatus(VolumeWindows& vw) { return maskCountText(vw.volumeState().mask.count); }

MaskPaneInput::MaskPaneInput(FeatureWindow& window, VolumeWindows& windows)
    : window_(window), windows_(windows) {}

bool MaskPaneInput::eventFilter(QObject*, QEvent* e) {
    MaskEditState& edit = windows_.volumeState().edit;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Returning false lets presses outside edit mode, and presses of other buttons, reach the
        // current tool.
        if (!edit.editMode || m->button() != Qt::LeftButton) return false;
        return press(m->position().toPoint());
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        hover(m->position().toPoint());
        // Outside a stroke the move is only a hover and passes on to the window.
        if (!stroke_) return false;
        // Edit mode may have ended mid-stroke (the B key); the stroke then just ends.
        if (edit.editMode && (m->buttons() & Qt::LeftButton)) editAt(m->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Only the release that ends a stroke this filter began is consumed; any other release
        // passes through.
        if (!stroke_ || m->button() != Qt::LeftButton) return false;
        stroke_ = false;
        return true;
    }
    case QEvent::Leave:
        // Negative coordinates mark the pointer as gone, and the viewport repaints only on the
        // first Leave, so the outline is cleared once.
        if (edit.mouseX >= 0) {
            edit.mouseX = edit.mouseY = -1;
            window_.repaintViewport();
        }
        return false;
    default:
        return false;
    }
}

bool MaskPaneInput::press(QPoint pos) {
    Viewer& v = window_.viewer();
    const QWidget* vp = window_.viewport().widget();
    // The pane under the pointer becomes active, as with any tool.
    const int pane = hitTestPane(v.view.layout, Rect{0, 0, vp->width(), vp->height()}, pos.x(), pos.y());
    // A press outside every pane (-1) keeps the current active pane, and the shell refreshes only
    // when the active pane really changes.
    if (pane >= 0 && pane != v.view.activePane) {
        v.view.activePane = pane;
        window_.refreshShell();
    }
    window_.viewport().widget()->setFocus();
    stroke_ = true;
    // One step of undo for the whole stroke, or the fill this click runs.
    windows_.volumeState().maskHistory.record(windows_.volumeState().mask);
    editAt(pos);
    return true;
}

void MaskPaneInput::hover(QPoint pos) {
    MaskEditState& edit = windows_.volumeState().edit;
    if (!edit.editMode) return;
    edit.mouseX = pos.x();
    edit.mouseY = pos.y();
    window_.repaintViewport();
}

bool MaskPaneInput::editAt(QPoint pos) {
    const Viewer& v = window_.viewer();
    const QWidget* vp = window_.viewport().widget();
    const int pane = hitTestPane(v.view.layout, Rect{0, 0, vp->width(), vp->height()}, pos.x(), pos.y());
    // Returns false with nothing repainted when the pointer is outside every pane, over a pane
    // with no image, series or frame, or off the image.
    if (pane < 0) return false;
    const PaneGeometry g = paneGeometry(v.view, v.series, vp->width(), vp->height(), pane);
    if (!g.image || g.series < 0 || g.frame < 0) return false;
    const std::optional<PointF> at = screenToImage(g, pos.x(), pos.y());
    if (!at) return false;
    // The window values come from the pane under the pointer, which during a drag need not be the
    // active pane.
    const WindowValues win = effectiveWindow(v.view, pane);
    MaskCommandContext mc = maskCommandContext(window_, windows_);
    if (!editMaskAt(mc, size_t(g.series), size_t(g.frame), float(at->x), float(at->y), win.center, win.width))
        return false;
    window_.setStatusMessage(maskCountStatus(windows_));
    window_.repaintViewport();
    // An open MPR window shows the same mask, so it repaints too.
    if (windows_.mpr) windows_.mpr->update();
    return true;
}

} // namespace vel
