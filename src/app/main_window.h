#pragma once
// The main window ("veldor_main", "VELDOR", 1720x980): toolbar, frame slider, the viewport window,
// the series panel and the status bar it paints itself. It shows the application state, forwards
// input to the command table that the features fill, and reports for the commands (Shell).

#include "app/app_state.h"
#include "app/commands.h"
#include "app/features/feature_context.h"
#include "app/features/feature_window.h"
#include "app/main_toolbar.h"
#include "load/load_files.h"
#include "ui/export_image.h"
#include "ui/shell.h"
#include "view/dialog_frame.h"
#include "view/series_panel.h"
#include "view/status_bar.h"
#include "view/viewer.h"
#include "view/viewport.h"
#include "view/viewport_edit_box.h"
#include "view/viewport_gestures.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vel {

class Toolbar;
class FrameSlider;

class MainWindow final : public QWidget, public FeatureWindow, public ViewportInput {
    Q_OBJECT
  public:
    static constexpr int kWidth = 1720, kHeight = 980;
    static constexpr int kCineMs = 100;

    // Shows `state` and registers every feature's commands (features/features.h).
    MainWindow(AppState& state, bool useGl);
    ~MainWindow() override;

    // Opens the paths in one load; returns when the images are parsed and shown.
    void loadPaths(const std::vector<std::filesystem::path>& paths) override;
    // Runs a load (loadFiles, a disc scan's result) with user input held back, then shows what it
    // found in place of the series list.
    void runLoad(const std::function<std::optional<LoadResult>(const LoadUi&)>& load) override;
    // The status line, busy indicator and message boxes of a load.
    LoadUi loadUi() override;
    // Downloads a shared link and opens what arrives (main_window_link.cpp).
    void loadLink(const std::string& link);

    QWidget& widget() override { return *this; }
    AppState& state() { return state_; }
    Viewer& viewer() override { return state_.viewer; }
    Viewport& viewport() override { return *viewport_; }
    const CommandTable& commands() const { return commands_; }
    Dispatcher dispatcher() override { return {commands_, *this, mainToolbarButtons()}; }
    const StatusState& statusState() const { return status_; }
    const ShellStyle& shellStyle() const { return style_; }
    QRect viewportRect() const;
    QRect panelCardRect(int series) const;
    // Series drag from the panel (self-test and mouse share it): press on a card, move, release.
    void panelPress(QPoint pos);
    void panelMove(QPoint pos);
    void panelRelease(QPoint pos);

    void setStatusMessage(const QString& text) override;
    // A feature's text for the busy timer while no load runs (the disc scan's count); nothing when
    // the status line stays as it is.
    void setIdleBusyText(std::function<std::optional<QString>()> text) override {
        idleBusyText_ = std::move(text);
    }
    void setBusy(bool on);
    void setProgress(int percent);
    // Lays out the chrome and refreshes toolbar state, slider and every painted area.
    void refreshShell() override;
    void repaintViewport() override;
    // The dialog window with one page; the help page's link leads on to the shortcuts page.
    void showDialog(dlg::Kind kind) override; // main_window_dialogs.cpp

    // Operations of the window itself that the features' commands use.
    void openFiles() override;
    void openFolder() override;
    void openLink() override; // main_window_link.cpp
    bool toggleFullscreen() override;
    void toggleCine() override;
    void editWindow() override;
    void exportImage(ExportFormat format) override; // main_window_export.cpp
    void copyView() override;
    void print(bool wholeWindow) override;
    void copyAll() override;
    void setTool(int tool) override;
    // Measurements on the active pane (main_window_measure.cpp).
    void deleteAllMeasurements() override;
    bool polygonInProgress() const override;
    void finishPolygon() override;
    bool cancelMeasurement() override;
    void removeLastPolygonPoint() override;
    void deleteLastMeasurement() override;

    // Shell
    void setStatus(std::string_view text) override;
    void showWarning(std::string_view title, std::string_view text) override;
    int popupMenu(const Menu& menu, ScreenPoint at) override;
    ScreenPoint buttonMenuPoint(int buttonId) override;
    void refresh() override { refreshShell(); }
    // A feature's windows that follow the chrome's layout (the embedded 3D view over a pane); called
    // after every layout of the window.
    void followLayout(std::function<void()> place) override { layoutFollowers_.push_back(std::move(place)); }
    // A feature's state object of type T, null when no feature made one (tests look in here).
    template <class T> T* featureState() const { return features_.find<T>(); }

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
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    void relayout();
    void applyStyle();
    double dpiScale() const;
    PanelGeometry panelGeometry() const;
    bool chromeShown(bool flag) const { return flag && !state_.shell.distractionFree; }
    void afterViewChange(bool frameMoved);
    void dropPaths(const QList<QUrl>& urls);
    // The measuring tools' input (main_window_measure.cpp); other tools leave it alone.
    PaneGeometry activePaneGeometry() const;
    PaneTarget drawingTarget(const PaneGeometry& g) const;
    void measurePress(QPoint pos);
    void measureMove(QPoint pos);
    void measureRelease(QPoint pos);
    void openTextBox(QPoint pos, const PaneGeometry& g, PointF at);
    // The 3D cursor follows the pointer over the panes of a volume family.
    void moveCursor3d(QPoint pos);
    // Logs how long the last load took to its first image on screen.
    void logFirstImage();

    AppState& state_;
    ShellStyle style_;
    StatusState status_;
    PanelState panel_;
    ViewportGestures gestures_;
    CommandTable commands_;
    FeatureStates features_;
    Toolbar* toolbar_ = nullptr;
    FrameSlider* slider_ = nullptr;
    std::unique_ptr<Viewport> viewport_;
    QTimer cineTimer_;
    QTimer busyTimer_;
    QElapsedTimer clock_;
    bool loading_ = false;
    // From the start of the last load until its first image is painted (then logged).
    QElapsedTimer loadClock_;
    bool firstImagePending_ = false;
    QRect savedGeometry_;
    QPointer<ViewportEditBox> textBox_;
    std::function<std::optional<QString>()> idleBusyText_;
    std::vector<std::function<void()>> layoutFollowers_;
};

} // namespace vel
