// The reformats in the main window: made on demand for the volume series, one plane alone (keys
// 1–3) and the four-pane view, and the 3D cursor that follows the pointer.

#include "app/main_window.h"
#include "app/text_table.h"
#include "view/cross_reference.h"
#include "view/reformat_panes.h"
#include "volume/ui/window_prompts.h"

namespace vel {

// Returns the indices of the reformat series appended for source. It returns none for an
// out-of-range source or when nothing new was made. Only when series were added are thumbnails,
// viewport resources and placement updated, after the series list has grown so that the new
// entries are covered.
std::vector<size_t> MainWindow::makeReformats(int32_t source) {
    if (source < 0 || size_t(source) >= viewer_.series.size()) return {};
    std::vector<size_t> added = appendReformatSeries(viewer_.series, size_t(source));
    if (added.empty()) return added;
    makeMissingThumbnails(viewer_);
    viewport_->createResources(viewer_.series);
    placeReformats(viewer_.view, viewer_.series, source, added);
    return added;
}

// makeReformats runs first so that the plane can be shown from series built for source.
void MainWindow::showReformat(int plane) {
    const int32_t source = volumeSeries(viewer_.view, viewer_.series);
    if (source < 0) return;
    makeReformats(source);
    showReformatPlane(viewer_.view, viewer_.series, source, plane);
    refreshShell();
}

void MainWindow::mprGrid() {
    // Acts as a toggle: an existing embedded 3D view is deleted and nothing else changes.
    // Otherwise the grid is arranged, and a 3D window is embedded only if the arrangement
    // succeeds.
    if (embeddedVr_) {
        delete embeddedVr_.data();
        refreshShell();
        return;
    }
    const int32_t source = volumeSeries(viewer_.view, viewer_.series);
    if (source < 0) return;
    makeReformats(source);
    if (!arrangeReformatGrid(viewer_.view, viewer_.series, source)) return;
    embedVrWindow(embeddedVr_, viewport_->widget(), vrSettings_, nullptr, qtPrompts(),
                  viewer_.series[size_t(source)], true);
    refreshShell();
}

void MainWindow::placeEmbeddedVr() {
    if (!embeddedVr_) return;
    // The embedded view lives only in the reformat grid layout. In any other layout it is deleted;
    // in the grid it is fitted to the 3D pane.
    if (viewer_.view.layout != kReformatGridLayout) {
        delete embeddedVr_.data();
        return;
    }
    const QWidget* vp = viewport_->widget();
    const Rect r = paneRect(kReformatGridLayout, vp->width(), vp->height(), kReformatGrid3dPane);
    embeddedVr_->setGeometry(r.left, r.top, r.width(), r.height());
}

void MainWindow::moveCursor3d(QPoint pos) {
    const QWidget* w = viewport_->widget();
    if (vel::moveCursor3d(viewer_.cursor3d, viewer_.view, viewer_.series, w->width(), w->height(), pos.x(),
                          pos.y()) &&
        viewer_.switches.crossReference)
        repaintViewport();
}

} // namespace vel
