#pragma once
// "VELDOR MPR" ("veldor_mpr", 1200 x 440): the editing volume as axial, coronal and sagittal
// planes through one crosshair, each at its physical aspect; measuring in millimetres and
// Hounsfield units; the mask's brush, eraser and flood fills; export, clipboard and print.

#include "dicom/series.h"
#include "ui/theme_colours.h"
#include "ui/tool_window.h"
#include "ui/window_presets.h"
#include "ui/window_prompts.h"
#include "volume/mpr_geometry.h"
#include "volume/mpr_measure.h"
#include "volume/ui/mpr_menus.h"
#include "volume/ui/volume_host.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace vel {

class MprWindow final : public ToolWindow {
    Q_OBJECT
  public:
    static constexpr int kWidth = 1200, kHeight = 440;
    static constexpr int kStatusHeight = 24;
    static constexpr int kFloodSoft = 510, kFloodBone = 511, kFloodWindow = 512;

    // The window shows the host's volume and mask; the host outlives it.
    explicit MprWindow(VolumeHost& host, QWidget* parent = nullptr);
    ~MprWindow() override;

    void setColours(const ThemeColours& colours);
    const ThemeColours& colours() const { return colours_; }
    Menu toolbarMenu(int buttonId) const override;

    bool measuring() const { return measureOn_; }
    MprTool tool() const { return tool_; }
    int lastFlood() const { return lastFlood_; }
    const std::vector<MprMeasurement>& measurements() const { return measurements_; }

    // The pane rectangle and the plane's image rectangle inside it, in window coordinates.
    PixelRect paneRect(MprPlane plane) const;
    PixelRect imageRect(MprPlane plane) const;
    // The window as it is drawn, for export, the clipboard and printing.
    QImage windowImage();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void openDroppedPaths(const std::vector<std::filesystem::path>& paths) override;
    void statusChanged() override;

  private:
    struct PaneCache {
        QImage image;
        PixelRect rect;
        int32_t cut = -1;
        uint64_t build = 0; // the volume build it shows
        int32_t maskGeneration = -1;
        unsigned tableVersion = 0;
    };
    // A measurement being drawn: the pane, its rectangle at the press, the points so far.
    struct Drag {
        bool active = false;
        MprPlane pane = MprPlane::axial;
        PixelRect rect;
        FracPoint start, current;
        int angleClicks = 0;
        FracPoint angle[2];
    };

    QRect paneArea() const;
    MprPlane paneAt(int x) const;
    // mpr_window_paint.cpp
    void paintPane(QPainter& p, MprPlane plane);
    void refreshPaneImage(MprPlane plane, const PixelRect& rect);
    void paintMeasurements(QPainter& p, MprPlane plane, const PixelRect& rect);
    void paintLiveMeasurement(QPainter& p, const PixelRect& rect);
    void paintBrushOutline(QPainter& p);
    void paintStatus(QPainter& p);
    // mpr_window_input.cpp
    void moveCursorTo(QPoint pos);
    void measurePress(QPoint pos);
    void measureMove(QPoint pos);
    void measureRelease(QPoint pos);
    void storeMeasurement(MprMeasurement m, const QString& status);
    void finishAngle();
    void stepPreset(int dir);
    // mpr_window_commands.cpp
    void addCommands();
    void addMaskCommands();
    void selectBrush(bool eraser);
    void clearMask();
    void undoMaskEdit();
    void loadNifti();
    void setPreset(int index);
    void selectTool(MprTool tool);
    void measureOff();
    void flood(int mode);
    void setRadius(int radius);
    void toggleBrush();
    void toggleEraser();
    void exportPng();
    void copyToClipboard();
    void printWindow();
    void thresholdExport();
    void afterMaskChange();

    VolumeHost& host_;
    VolumeState& state_;
    WindowPrompts& prompts_;
    ThemeColours colours_;
    std::unique_ptr<GreyTable> table_;
    unsigned tableVersion_ = 0;
    std::array<PaneCache, 3> panes_;
    bool measureOn_ = false;
    MprTool tool_ = MprTool::length;
    std::vector<MprMeasurement> measurements_;
    Drag drag_;
    int lastFlood_ = kFloodBone;
    PresetMotion presetMotion_;
    QElapsedTimer clock_;
    QPoint hover_{-1, -1};
};

// Prepares the host's volume (built on the volume series, asking before a painted mask of another
// series goes) and shows the one MPR window on it, creating it (and calling `setUp` on it) when
// there is none; raises it otherwise. Cancelled or not built: no window, false.
bool openMprWindow(QPointer<MprWindow>& window, VolumeHost& host,
                   const std::function<void(MprWindow&)>& setUp = {});

} // namespace vel
