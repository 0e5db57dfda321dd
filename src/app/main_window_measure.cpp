// The measuring tools in the main window: presses, motion and releases of the viewport go to the
// measurement editor with the active pane's mappings; the keys finish, cancel and delete.

#include "app/main_window.h"

#include "view/measure_drawing.h"

namespace vel {

namespace {

bool measuresOrErases(int tool) { return tool >= toolLength && tool <= toolCursor3d; }

// The text tool's box, relative to the press: 220 x 28, its corner 60 px left of and 14 px above it.
constexpr QRect kTextBox(-60, -14, 220, 28);

} // namespace

PaneGeometry MainWindow::activePaneGeometry() const {
    const QWidget* vp = viewport_->widget();
    return paneGeometry(state_.viewer.view, state_.viewer.series, vp->width(), vp->height(),
                        state_.viewer.view.activePane);
}

// The press has already made the pane under the pointer the active one.
void MainWindow::measurePress(QPoint pos) {
    const int tool = state_.viewer.view.tool;
    if (!measuresOrErases(tool)) return;
    const PaneGeometry g = activePaneGeometry();
    if (!g.image) return;
    const std::optional<PointF> at = screenToImage(g, pos.x(), pos.y());
    if (tool == toolText) {
        if (at) openTextBox(pos, g, *at);
        return;
    }
    // Off the image the editor ignores the press; the eraser works in screen space only.
    const PointF p = at.value_or(PointF{-1, -1});
    // The 3D cursor mark and the cross-reference lines show one point.
    if (tool == toolCursor3d && at)
        if (auto c = cellPointAt(state_.viewer.series, g.series, g.frame, at->x, at->y))
            state_.viewer.cursor3d = Cursor3d{true, *c, g.series};
    state_.viewer.measures.press(paneTarget(g), p.x, p.y, pos.x(), pos.y());
    repaintViewport();
}

// The active pane's mapping with the image the measurement in progress lies on, so that results
// come from that image even when the pane was scrolled meanwhile.
PaneTarget MainWindow::drawingTarget(const PaneGeometry& g) const {
    PaneTarget t = paneTarget(g);
    const MeasureRecord& rec = state_.viewer.measures.inProgress();
    const int32_t index = seriesIndexOf(state_.viewer.series, uint32_t(rec.series));
    if (!state_.viewer.measures.pending() || index < 0) return t;
    const std::vector<DicomImage>& images = state_.viewer.series[size_t(index)].images;
    if (rec.frame < 0 || size_t(rec.frame) >= images.size()) return t;
    t.image = &images[size_t(rec.frame)];
    t.series = rec.series;
    t.frame = rec.frame;
    return t;
}

void MainWindow::measureMove(QPoint pos) {
    if (!state_.viewer.measures.pending()) return;
    const PaneGeometry g = activePaneGeometry();
    const std::optional<PointF> at = screenToImage(g, pos.x(), pos.y(), true);
    if (!g.image || !at) return;
    state_.viewer.measures.move(drawingTarget(g), at->x, at->y);
    repaintViewport();
}

void MainWindow::measureRelease(QPoint pos) {
    if (!state_.viewer.measures.pending()) return;
    const PaneGeometry g = activePaneGeometry();
    const std::optional<PointF> at = screenToImage(g, pos.x(), pos.y(), true);
    if (!g.image || !at) return;
    state_.viewer.measures.release(drawingTarget(g), at->x, at->y);
    repaintViewport();
}

void MainWindow::openTextBox(QPoint pos, const PaneGeometry& g, PointF at) {
    if (textBox_) textBox_->cancel();
    const int32_t series = int32_t(g.seriesId), frame = g.frame;
    textBox_ =
        new ViewportEditBox(viewport_->widget(), kTextBox.translated(pos), style_.ui13, {},
                            [this, series, frame, at](const QString& text) {
                                state_.viewer.measures.addText(PaneTarget{nullptr, series, frame, nullptr},
                                                               at.x, at.y, text.toStdU16String());
                                repaintViewport();
                            });
    textBox_->setObjectName("veldor_text");
}

void MainWindow::deleteAllMeasurements() {
    state_.viewer.measures.deleteAll();
    repaintViewport();
}

bool MainWindow::polygonInProgress() const { return state_.viewer.measures.polygonPending(); }

void MainWindow::finishPolygon() {
    state_.viewer.measures.finishPolygon(drawingTarget(activePaneGeometry()));
    repaintViewport();
}

bool MainWindow::cancelMeasurement() {
    const bool cancelled = state_.viewer.measures.cancel();
    repaintViewport();
    return cancelled;
}

void MainWindow::removeLastPolygonPoint() {
    state_.viewer.measures.backspace(paneTarget(activePaneGeometry()));
    repaintViewport();
}

void MainWindow::deleteLastMeasurement() {
    state_.viewer.measures.removeNewest(paneTarget(activePaneGeometry()));
    repaintViewport();
}

} // namespace vel
