// The windows the main window opens on the active series: MPR, 3D and the PACS dialog.

#include "app/main_window.h"
#include "net/ui/pacs_dialog.h"
#include "volume/ui/cfd_viewer.h"
#include "volume/ui/window_prompts.h"

namespace vel {

void MainWindow::openMpr() {
    const int s = activeSeries();
    if (s < 0) return;
    // The active pane's own window when it has one, else the shared one.
    const ViewState& v = viewer_.view;
    float wc = v.wc, ww = v.ww;
    if (size_t(v.activePane) < v.paneView.size() && v.paneView[size_t(v.activePane)].ww > 0) {
        wc = v.paneView[size_t(v.activePane)].wc;
        ww = v.paneView[size_t(v.activePane)].ww;
    }
    openMprWindow(mprWindow_, volumeState_, qtPrompts(), viewer_.series[size_t(s)], wc, ww, {});
}

void MainWindow::open3d() {
    const int s = activeSeries();
    if (s < 0) return;
    openVrWindow(vrWindow_, vrSettings_, nullptr, qtPrompts(), viewer_.series[size_t(s)], true,
                 [](VrWindow& w) { attachCfdViewer(w); });
}

void MainWindow::openPacs() {
    PacsColours colours;
    static_cast<LinkColours&>(colours) = themeLinkColours();
    pacsdlg::open(this, colours,
                  [this](const std::vector<std::filesystem::path>& files) { loadPaths(files); });
}

} // namespace vel
