#pragma once
// What the volume windows (MPR, 3D, the order dialog) are given by the application at construction:
// the one volume session. A window cannot exist without it, so none is ever half-connected.

#include "dicom/series.h"
#include "ui/window_prompts.h"
#include "volume/volume_state.h"
#include "volume/vr_slice.h"

#include <QString>

#include <filesystem>
#include <vector>

class QWidget;

namespace vel {

class VolumeHost {
  public:
    virtual ~VolumeHost() = default;
    // The editing volume, its mask, the MPR crosshair and the brush.
    virtual VolumeState& volumeState() = 0;
    // The loaded series.
    virtual const SeriesList& seriesList() const = 0;
    // The series the volume was built from while it is loaded; null when none is or it is gone.
    virtual const Series* sourceSeries() const = 0;
    // The volume on the volume series of the main window, built when it holds another; asks before a
    // painted mask of another series goes. False when the user cancelled or it does not build (the
    // message shown over `owner`); nothing changed then.
    virtual bool prepareVolume(QWidget* owner) = 0;
    // What the main window's active pane shows.
    virtual SliceRequest activeSlice() const = 0;
    // Files dropped on a window, opened as the main window opens them.
    virtual void openPaths(const std::vector<std::filesystem::path>& paths) = 0;
    // After a window changed the mask, so every view of it follows.
    virtual void maskChanged() = 0;
    // File dialogs, message boxes, printing.
    virtual WindowPrompts& prompts() = 0;
};

// What a series that does not build shows: the box's title and its text (empty: the builder's reason).
struct BuildFailureBox {
    QString title = QStringLiteral("VELDOR MPR");
    QString text;
};

// The volume of `series`, built unless the volume already holds it. When the mask holds voxels of
// another series the user is asked first (Cancel: false, nothing changed); after OK the mask starts
// empty on the new volume. A series that does not build: the warning box over `owner`, false.
bool prepareVolumeFor(VolumeState& state, WindowPrompts& prompts, QWidget* owner, const Series& series,
                      float windowCenter, float windowWidth, const BuildFailureBox& failure = {});
bool prepareVolumeFor(VolumeState&, WindowPrompts&, QWidget*, const Series&&, float, float,
                      const BuildFailureBox& = {}) = delete;

// The loaded acquired series the volume was built from (same series and slice count), even while its
// values are released; null when none is.
const Series* seriesOfVolume(const SeriesList& list, const Volume& volume);

// True when the volume reads this series' voxels in place; a volume that owns a copy is rebuilt.
bool volumeHolds(const Volume& volume, const Series& series);

} // namespace vel
