// The viewport's mouse, wheel, keys and dropped files, as the main window interprets them.

#include "app/main_window.h"

#include "app/context_menu.h"
#include "app/key_handling.h"
#include "app/virtual_keys.h"
#include "view/cross_reference.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

namespace vel {

namespace {

// Longest dropped path taken, in characters.
constexpr int kDropPathMax = 259;

// Buttons other than left, middle and right give no value, and the press and release handlers then
// ignore the event.
std::optional<MouseButton> buttonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return std::nullopt;
    }
}

} // namespace

void MainWindow::viewportPress(QMouseEvent& e) {
    auto b = buttonOf(e.button());
    if (!b) return;
    QWidget* vp = viewport_->widget();
    QPoint pos = e.position().toPoint();
    // The gesture handler goes first because measurePress relies on it having already made the
    // pane under the pointer active.
    GestureOutcome out = gestures_.press(state_.viewer.view, state_.viewer.series, vp->width(), vp->height(),
                                         *b, pos.x(), pos.y());
    if (out.frameChanged) refreshShell();
    if (*b == MouseButton::Left) measurePress(pos);
}

void MainWindow::viewportMove(QMouseEvent& e) {
    QPoint pos = e.position().toPoint();
    // Ctrl and the elapsed clock time go to the gesture handler with each move.
    GestureOutcome out = gestures_.move(state_.viewer.view, state_.viewer.series, pos.x(), pos.y(),
                                        e.modifiers() & Qt::ControlModifier, clock_.elapsed());
    // Measuring and the 3D cursor follow every move, whatever the gesture outcome.
    measureMove(pos);
    moveCursor3d(pos);
    if (out.frameChanged || out.repaint) refreshShell();
}

void MainWindow::viewportRelease(QMouseEvent& e) {
    auto b = buttonOf(e.button());
    if (!b) return;
    QPoint pos = e.position().toPoint();
    GestureOutcome out = gestures_.release(*b, pos.x(), pos.y());
    if (*b == MouseButton::Left) measureRelease(pos);
    // The gesture handler decides on release whether a context menu opens. It opens at the
    // pointer's screen position.
    if (out.contextMenu) {
        QPoint global = e.globalPosition().toPoint();
        showContextMenu(dispatcher(), ScreenPoint{global.x(), global.y()});
        refreshShell();
    }
}

void MainWindow::viewportDoubleClick(QMouseEvent& e) {
    if (e.button() != Qt::LeftButton) return;
    // A double click first closes a polygon being drawn. With any other measurement pending it
    // does nothing; only otherwise does it reset the view.
    if (polygonInProgress()) {
        finishPolygon();
        return;
    }
    if (state_.viewer.measures.pending()) return;
    resetView(state_.viewer.view, state_.viewer.series);
    refreshShell();
}

void MainWindow::viewportWheel(QWheelEvent& e) {
    // Only the vertical wheel delta counts, so a purely horizontal scroll is ignored.
    int delta = e.angleDelta().y();
    if (delta == 0) return;
    GestureOutcome out =
        gestures_.wheel(state_.viewer.view, state_.viewer.series, delta, e.modifiers() & Qt::ControlModifier);
    if (out.repaint || out.frameChanged) refreshShell();
}

// Keys reaching the viewport go through the window's own key handling.
void MainWindow::viewportKey(QKeyEvent& e) { keyPressEvent(&e); }

// Nothing under the pointer any more: no rubber band to it, no hovered card.
void MainWindow::moveCursor3d(QPoint pos) {
    const QWidget* w = viewport_->widget();
    Viewer& v = state_.viewer;
    // Repaints only when the 3D cursor moved and cross-reference lines are switched on.
    if (vel::moveCursor3d(v.cursor3d, v.view, v.series, w->width(), w->height(), pos.x(), pos.y()) &&
        v.switches.crossReference)
        repaintViewport();
}

void MainWindow::viewportLeave() {
    state_.viewer.measures.leave();
    clearCursor3d(state_.viewer.cursor3d);
    // To drop the hover highlight, only the series panel's strip is repainted: from the left edge
    // across the panel's width, at full window height.
    if (panel_.hovered >= 0) {
        panel_.hovered = -1;
        update(QRect(0, 0, panelGeometry().width, height()));
    }
    repaintViewport();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    KeyPress press;
    press.key = virtualKey(*e);
    press.ctrl = e->modifiers() & Qt::ControlModifier;
    press.alt = e->modifiers() & Qt::AltModifier;
    press.shift = e->modifiers() & Qt::ShiftModifier;
    // A key with no virtual key code (0) reaches no command.
    if (press.key != 0) handleKeyDown(dispatcher(), press);
}

void MainWindow::viewportDragEnter(QDragEnterEvent& e) {
    // Only drags that carry URLs are accepted, so other drops are refused.
    if (e.mimeData()->hasUrls()) e.acceptProposedAction();
}

void MainWindow::viewportDrop(QDropEvent& e) {
    if (!e.mimeData()->hasUrls()) return;
    e.acceptProposedAction();
    dropPaths(e.mimeData()->urls());
}

void MainWindow::dropPaths(const QList<QUrl>& urls) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : urls) {
        // Non-local URLs give an empty path and paths over 259 characters are skipped. loadPaths
        // is called even when nothing is left.
        QString local = url.toLocalFile();
        if (!local.isEmpty() && local.size() <= kDropPathMax) paths.emplace_back(local.toStdString());
    }
    loadPaths(paths);
}

} // namespace vel
