#pragma once
// "VELDOR VR" ("veldor_vr", 1100 x 620): the volume renderer over a series, with its toolbar,
// menus, keys, orientation cube, head-up display, measuring, snapshots, PNG and print. The same
// class is the embedded form laid over a rectangle of another window. The volume builds on a
// worker thread; frames drawn while the view moves use the adaptive resolution, and the full
// frame is made in bands between input events once the input rests.

#include "dicom/series.h"
#include "ui/theme_colours.h"
#include "ui/tool_window.h"
#include "ui/window_prompts.h"
#include "volume/ui/volume_host.h"
#include "volume/ui/vr_menus.h"
#include "volume/ui/vr_renderer.h"
#include "volume/vr_adaptive.h"
#include "volume/vr_slice.h"
#include "volume/vr_snapshots.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace vel {

// The window's caption and the title of its message boxes.
inline const QString kVrTitle = QStringLiteral("VELDOR VR");

class VrWindow final : public ToolWindow {
    Q_OBJECT
  public:
    static constexpr int kWidth = 1100, kHeight = 620;
    static constexpr int kHudHeight = 22;
    static constexpr int kRotateMs = 30, kSliceMs = 250, kRestMs = 160;
    enum class MouseMode { rotate = 0, pan = 1, zoom = 2, measure = 3 };

    struct Options {
        bool tryGl = true;     // the GLSL ray caster when OpenGL 3.3 can be had
        bool embedded = false; // a child laid over the parent's rectangle
    };

    // The region follows the host's mask, the slice display its active slice; `settings` and the
    // host outlive the window.
    VrWindow(VrSettings& settings, VolumeHost& host, Options options, QWidget* parent = nullptr);
    ~VrWindow() override;

    // Builds the volume of the series on a worker thread; the window shows its progress. The worker
    // reads the series' pixels: call waitForBuild before they go.
    void startBuild(const Series& series);
    // Returns once a build under way has read all it needs (its result still arrives as usual).
    void waitForBuild();
    // Builds at once; false (with the message shown) when the series does not build.
    bool buildNow(const Series& series);
    bool ready() const { return ready_; }
    bool building() const { return busy_.load(); }

    // The CFD overlay: its toolbar slot and key B, key T, and its geometry drawn over each frame
    // before the overlays. Unset, the slot says the package viewer is not available yet.
    std::function<void(VrWindow&)> cfdCommand;
    std::function<void(VrWindow&)> cfdColouring;
    std::function<void(QPainter&, const RenderConstants&, QSize)> geometryPass;
    // For the CFD overlay: the renderer (null until the volume is built), the prompts, and a redraw
    // of the cached frames after the overlay's geometry or colours changed.
    VrRenderer* renderer() { return renderer_.get(); }
    WindowPrompts& prompts() { return prompts_; }
    void geometryChanged();

    // The theme colours of the settings window and the overlays.
    void setColours(const ThemeColours& colours);
    const ThemeColours& colours() const { return colours_; }
    void toolbarCommand(int id, QPoint menuAt) override;
    void toolbarArrow(int id, QPoint menuAt) override;
    Menu toolbarMenu(int buttonId) const override;

    void selectPresetIndex(int index);
    void setMouseMode(MouseMode mode);
    void takeSnapshot();
    void showNextSnapshot();
    void showPreviousSnapshot();
    void loadSnapshot();
    void saveSnapshotCopy();
    void savePng();
    void printView();
    void toggleAutoRotation();
    void toggleSlice();
    void cycleRegionMode();
    void setRegionMode(int mode);
    void openSettingsWindow();

    // State, for the tests and the self-test.
    const VrCamera& camera() const { return camera_; }
    VrCamera& camera() { return camera_; }
    const VrSettings& settings() const { return settings_; }
    MouseMode mouseMode() const { return mouseMode_; }
    bool overlays() const { return overlays_; }
    bool autoRotating() const { return rotateTimer_.isActive(); }
    bool usesGl() const { return renderer_ && renderer_->usesGl(); }
    const SnapshotList& snapshots() const { return snapshots_; }
    struct Measurement {
        QPoint a, b;
        float mm = 0;
    };
    const std::vector<Measurement>& measurements() const { return measurements_; }
    // What the head-up display shows at the left (render mode and preset) and beside a measurement.
    QString hudLine() const;
    static QString measurementText(float mm);
    bool pendingMeasure() const { return pending_.has_value(); }
    const VrVolume& volume() const { return volume_; }
    const VrSlice& slice() const { return slice_; }
    int buildPercent() const { return progress_.percent.load(); }
    // The render area: the client area below the toolbar.
    QRect renderArea() const;
    // The face of the orientation cube under a point (standard view 0...5), or -1.
    int cubeViewAt(QPoint pos) const;
    // The whole client area as last drawn (black behind the toolbar), overlays included: what
    // snapshots, PNG and print read. Empty before the first frame.
    QImage backBuffer() const { return backBuffer_; }
    // Whether the live view last drew the full-resolution frame of the current view.
    bool showsFullFrame() const;
    // Draws the live frame at full resolution now (the self-test and the tests wait on nothing).
    void renderFullFrameNow();
    static std::filesystem::path snapshotFolder();

  signals:
    void built(bool ok);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void openDroppedPaths(const std::vector<std::filesystem::path>& paths) override;

  private:
    void syncToolbar();
    void finishBuild(bool ok);
    void becomeReady();
    void stopWorker();
    void uploadTransfer();
    // vr_window_commands.cpp
    void addVrCommand(CommandRow row);
    void addCommands();
    void addToolbarCommands();
    void addViewCommands();
    void addSettingsCommands();
    // vr_window_paint.cpp
    RenderConstants constants(int width, int height) const;
    void refreshRegionForFrame();
    void drawLiveFrame(QPainter& p, const QRect& area);
    void refineStep();
    void drawBuilding(QPainter& p);
    void drawOverlays(QPainter& p, const QRect& area);
    void drawCube(QPainter& p, const QRect& area);
    void drawHud(QPainter& p, const QRect& area);
    void drawMeasurements(QPainter& p);
    void drawSnapshot(QPainter& p, const QRect& area);
    // vr_window_input.cpp
    // The view or a setting changed: reduced frames until the input rests.
    void moved();
    void sceneChanged();
    void measureClick(QPoint pos);
    void pollSlice();

    VrSettings& settings_;
    VolumeHost& host_;
    const Mask& mask_;
    WindowPrompts& prompts_;
    Options options_;
    ThemeColours colours_;
    VrVolume volume_;
    VrTransfer transfer_;
    VrSlice slice_;
    SliceKey sliceKey_;
    VrCamera camera_;
    std::unique_ptr<VrRenderer> renderer_;
    bool ready_ = false;

    // The background build: the worker owns `built_` until it reports.
    std::thread worker_;
    std::atomic<bool> busy_{false};
    VrBuildProgress progress_;
    VrVolume built_;
    QTimer progressTimer_;

    MouseMode mouseMode_ = MouseMode::rotate;
    bool overlays_ = true;
    SnapshotList snapshots_;
    std::vector<Measurement> measurements_;
    std::optional<std::pair<QPoint, Vec3>> pending_;
    bool dragging_ = false;
    QPoint dragOrigin_;

    // Frames: `fast_` the last reduced frame while moving; `full_` the full-resolution frame being
    // made in bands, `fullKey_` what it shows and `fullRows_` how many rows are done.
    AdaptiveResolution adaptive_;
    QElapsedTimer lastMove_;
    QImage fast_, full_;
    QByteArray fastKey_, fullKey_;
    int fullRows_ = 0;
    int sceneVersion_ = 0; // bumped when a texture (table, region, slice) changes
    double secondsPerRow_ = 0;
    QTimer restTimer_, refineTimer_, rotateTimer_, sliceTimer_;
    QImage backBuffer_;
};

// The one 3D window of the process: raises it when it exists; else creates it, top-level, and
// builds the series (in the background, or at once: a series that does not build gets its box
// and no window). `setUp` runs on a new window before it shows.
bool openVrWindow(QPointer<VrWindow>& window, VrSettings& settings, VolumeHost& host, const Series& series,
                  bool background, const std::function<void(VrWindow&)>& setUp = {});

// The embedded form over `parent`'s client area, starting with preset 3. The parent places, sizes
// and destroys it.
bool embedVrWindow(QPointer<VrWindow>& window, QWidget* parent, VrSettings& settings, VolumeHost& host,
                   const Series& series, bool background, const std::function<void(VrWindow&)>& setUp = {});

// A background build reads the series' pixels in place: a temporary series would leave it dangling.
bool openVrWindow(QPointer<VrWindow>&, VrSettings&, VolumeHost&, const Series&&, bool,
                  const std::function<void(VrWindow&)>& = {}) = delete;
bool embedVrWindow(QPointer<VrWindow>&, QWidget*, VrSettings&, VolumeHost&, const Series&&, bool,
                   const std::function<void(VrWindow&)>& = {}) = delete;

} // namespace vel
