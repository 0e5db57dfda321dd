#pragma once
// The main window ("veldor_main", "VELDOR", 1720x980): toolbar, frame slider, the viewport window,
// the series panel and the status bar it paints itself; the viewer's state; loading; cine.
// Implements the dispatcher's host and the viewport's input.

#include "app/command_host.h"
#include "net/ui/link_colours.h"
#include "view/dialog_frame.h"
#include "view/series_panel.h"
#include "view/status_bar.h"
#include "view/viewer.h"
#include "view/viewport.h"
#include "view/viewport_edit_box.h"
#include "view/viewport_gestures.h"
#include "volume/ui/mpr_window.h"
#include "volume/ui/vr_window.h"
#include "volume/volume_state.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

namespace vel {

class Toolbar;
class FrameSlider;

// The theme's colours for the network windows (link box, progress, PACS dialog).
LinkColours themeLinkColours();

class MainWindow final : public QWidget, public CommandHost, public ViewportInput {
    Q_OBJECT
  public:
    static constexpr int kWidth = 1720, kHeight = 980;
    static constexpr int kCineMs = 100;

    explicit MainWindow(bool useGl);
    ~MainWindow() override;

    // Opens the paths in one load; returns when the images are parsed and shown.
    void loadPaths(const std::vector<std::filesystem::path>& paths);
    // Downloads a shared link and opens what arrives (main_window_link.cpp).
    void loadLink(const std::string& link);

    Viewer& viewer() { return viewer_; }
    Viewport& viewport() { return *viewport_; }
    VrWindow* embeddedVr() const { return embeddedVr_; }
    VrWindow* vrWindow() const { return vrWindow_; }
    MprWindow* mprWindow() const { return mprWindow_; }
    const StatusState& statusState() const { return status_; }
    QRect viewportRect() const;
    QRect panelCardRect(int series) const;
    // Series drag from the panel (self-test and mouse share it): press on a card, move, release.
    void panelPress(QPoint pos);
    void panelMove(QPoint pos);
    void panelRelease(QPoint pos);

    void setStatusMessage(const QString& text);
    void setBusy(bool on);
    void setProgress(int percent);
    // Refreshes toolbar state, slider and every painted area.
    void refreshShell();
    // The dialog window with one page; the help page's link leads on to the shortcuts page.
    void showDialog(dlg::Kind kind); // main_window_dialogs.cpp

    // CommandHost
    int seriesCount() override;
    int frameCount(int series) override;
    int activeSeries() override;
    bool hasActiveSeries() override;
    void openFiles() override;
    void openFolder() override;
    void openDisc() override {}
    void openLink() override; // main_window_link.cpp
    void openPacs() override;
    void showTags() override; // main_window_dialogs.cpp
    int recentCount() override;
    std::string recentLabel(int index) override;
    void openRecent(int index) override;
    void showHelp() override;  // main_window_dialogs.cpp
    void showAbout() override; // main_window_dialogs.cpp
    void openMpr() override;
    void open3d() override;
    void mprGrid() override; // main_window_reformat.cpp
    bool toggleFullscreen() override;
    int activePreset() override { return viewer_.view.presetIndex; }
    void exportImage(int format, bool toClipboard) override; // main_window_export.cpp
    void toggleCine() override;
    bool cineRunning() override { return viewer_.view.cineRunning; }
    void stepFrame(int delta) override;
    void setFrame(int index) override;
    void stepSeries(int delta) override;
    void setWindow(float center, float width) override;
    void imageOp(int op) override;
    void setZoom(int percentOrCode) override;
    void quit() override;
    void autoWindow() override;
    void print(bool wholeWindow) override; // main_window_export.cpp
    void copyAll() override;
    void newWindow(int mode) override;
    void editWindow() override;
    bool resortSeries() override;
    void showReformat(int plane) override; // main_window_reformat.cpp
    bool viewFlag(ViewFlag flag) override;
    void setViewFlag(ViewFlag flag, bool on) override;
    int layout() override { return viewer_.view.layout; }
    void setLayout(int layout) override;
    unsigned syncFlags() override { return viewer_.view.sync; }
    void setSyncFlags(unsigned flags) override;
    int tool() override { return viewer_.view.tool; }
    void setTool(int tool) override;
    int sortMode() override { return int(viewer_.sort.key); }
    void setSortMode(int mode) override;
    void closeActivePane() override;
    void closeAllPanes() override;
    void deleteAllMeasurements() override; // main_window_measure.cpp
    bool polygonInProgress() override;
    void finishPolygon() override;
    bool cancelMeasurement() override;
    void removeLastPolygonPoint() override;
    void deleteLastMeasurement() override;
    void openDerived(int item) override;
    bool maskExists() override { return false; }
    MaskMenuState maskMenuState() override { return {}; }
    void setMaskEditing(bool) override {}
    void runMaskItem(int item) override;
    void setStatus(std::string_view text) override;
    void showWarning(std::string_view title, std::string_view text) override;
    int popupMenu(const Menu& menu, ScreenPoint at) override;
    ScreenPoint buttonMenuPoint(int buttonId) override;
    void refresh() override { refreshShell(); }
    void repaintAll() override;

    // ViewportInput
    void viewportPress(QMouseEvent& e) override;
    void viewportMove(QMouseEvent& e) override;
    void viewportRelease(QMouseEvent& e) override;
    void viewportDoubleClick(QMouseEvent& e) override;
    void viewportWheel(QWheelEvent& e) override;
    void viewportKey(QKeyEvent& e) override;
    void viewportLeave() override;
    void viewportDragEnter(QDragEnterEvent& e) override;
    void viewportDrop(QDropEvent& e) override;

  protected:
    // Tab is a viewer key (corner texts), not focus navigation.
    bool focusNextPrevChild(bool) override { return false; }
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    SeriesHooks seriesHooks();
    void relayout();
    void applyStyle();
    double dpiScale() const;
    PanelGeometry panelGeometry() const;
    bool chromeShown(bool flag) const { return flag && !distractionFree_; }
    void repaintViewport();
    // The coronal and sagittal series of the volume series, made when missing (main_window_reformat.cpp).
    std::vector<size_t> makeReformats(int32_t source);
    void moveCursor3d(QPoint pos);
    // Keeps the embedded 3D view over pane 4 of the four-pane view; gone with any other layout.
    void placeEmbeddedVr();
    void afterViewChange(bool frameMoved);
    void dropPaths(const QList<QUrl>& urls);
    // The measuring tools' input (main_window_measure.cpp); other tools leave it alone.
    PaneGeometry activePaneGeometry() const;
    PaneTarget drawingTarget(const PaneGeometry& g) const;
    void measurePress(QPoint pos);
    void measureMove(QPoint pos);
    void measureRelease(QPoint pos);
    void openTextBox(QPoint pos, const PaneGeometry& g, PointF at);
    void clearMeasurementsForLoad();

    Viewer viewer_;
    ShellStyle style_;
    StatusState status_;
    PanelState panel_;
    ViewportGestures gestures_;
    Toolbar* toolbar_ = nullptr;
    FrameSlider* slider_ = nullptr;
    std::unique_ptr<Viewport> viewport_;
    QTimer cineTimer_;
    QTimer busyTimer_;
    QElapsedTimer clock_;
    bool loading_ = false;
    bool panelShown_ = true, toolbarShown_ = true, distractionFree_ = false, fullscreen_ = false;
    QRect savedGeometry_;
    QPointer<ViewportEditBox> textBox_;
    QPointer<VrWindow> embeddedVr_, vrWindow_;
    QPointer<MprWindow> mprWindow_;
    VolumeState volumeState_;
    VrSettings vrSettings_;
};

} // namespace vel
