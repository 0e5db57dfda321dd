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
    return paneGeometry(viewer_.view, viewer_.series, vp->width(), vp->height(), viewer_.view.activePane);
}

// The press has already made the pane under the pointer the active one.
void MainWindow::measurePress(QPoint pos) {
    const int tool = viewer_.view.tool;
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
        if (auto c = cellPointAt(viewer_.series, g.series, g.frame, at->x, at->y))
            viewer_.cursor3d = Cursor3d{true, *c, g.series};
    viewer_.measures.press(paneTarget(g), p.x, p.y, pos.x(), pos.y());
    repaintViewport();
}

// The active pane's mapping with the image the measurement in progress lies on, so that results
// come from that image even when the pane was scrolled meanwhile.
PaneTarget MainWindow::drawingTarget(const PaneGeometry& g) const {
    PaneTarget t = paneTarget(g);
    const MeasureRecord& rec = viewer_.measures.inProgress();
    if (!viewer_.measures.pending() || rec.series < 0 || size_t(rec.series) >= viewer_.series.size())
        return t;
    const std::vector<DicomImage>& images = viewer_.series[size_t(rec.series)].images;
    if (rec.frame < 0 || size_t(rec.frame) >= images.size()) return t;
    t.image = &images[size_t(rec.frame)];
    t.series = rec.series;
    t.frame = rec.frame;
    return t;
}

void MainWindow::measureMove(QPoint pos) {
    if (!viewer_.measures.pending()) return;
    const PaneGeometry g = activePaneGeometry();
    const std::optional<PointF> at = screenToImage(g, pos.x(), pos.y(), true);
    if (!g.image || !at) return;
    viewer_.measures.move(drawingTarget(g), at->x, at->y);
    repaintViewport();
}

void MainWindow::measureRelease(QPoint pos) {
    if (!viewer_.measures.pending()) return;
    const PaneGeometry g = activePaneGeometry();
    const std::optional<PointF> at = screenToImage(g, pos.x(), pos.y(), true);
    if (!g.image || !at) return;
    viewer_.measures.release(drawingTarget(g), at->x, at->y);
    repaintViewport();
}

void MainWindow::openTextBox(QPoint pos, const PaneGeometry& g, PointF at) {
    if (textBox_) textBox_->cancel();
    const int32_t series = g.series, frame = g.frame;
    textBox_ = new ViewportEditBox(viewport_->widget(), kTextBox.translated(pos), style_.ui13, {},
                                   [this, series, frame, at](const QString& text) {
                                       viewer_.measures.addText(PaneTarget{nullptr, series, frame, nullptr},
                                                                at.x, at.y, text.toStdU16String());
                                       repaintViewport();
                                   });
    textBox_->setObjectName("veldor_text");
}

void MainWindow::clearMeasurementsForLoad() {
    if (textBox_) textBox_->cancel();
    viewer_.measures.clearForLoad();
}

void MainWindow::deleteAllMeasurements() {
    viewer_.measures.deleteAll();
    repaintViewport();
}

bool MainWindow::polygonInProgress() { return viewer_.measures.polygonPending(); }

void MainWindow::finishPolygon() {
    viewer_.measures.finishPolygon(drawingTarget(activePaneGeometry()));
    repaintViewport();
}

bool MainWindow::cancelMeasurement() {
    const bool cancelled = viewer_.measures.cancel();
    repaintViewport();
    return cancelled;
}

void MainWindow::removeLastPolygonPoint() {
    viewer_.measures.backspace(paneTarget(activePaneGeometry()));
    repaintViewport();
}

void MainWindow::deleteLastMeasurement() {
    viewer_.measures.removeNewest(paneTarget(activePaneGeometry()));
    repaintViewport();
}

} // namespace vel
