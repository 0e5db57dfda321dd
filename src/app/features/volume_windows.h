#pragma once
// The volume session: the application's volume and mask (AppState::volume) as the MPR, 3D and order
// windows are given it, the windows opened on it, the 3D settings, and the prompts their file dialogs
// and message boxes go through (the self-test answers them in place of the user).

#include "app/app_state.h"
#include "dicom/zeroed_memory.h"
#include "ui/theme.h"
#include "ui/window_prompts.h"
#include "volume/ui/mpr_window.h"
#include "volume/ui/volume_host.h"
#include "volume/ui/vr_window.h"

#include <QPointer>

namespace vel {

class FeatureWindow;
struct FeatureContext;

class VolumeWindows final : public VolumeHost {
  public:
    VolumeWindows(AppState& state, FeatureWindow& window) : state_(state), window_(window) {}
    // The windows were given this session: none outlives it.
    ~VolumeWindows() override;

    VolumeState& volumeState() override { return state_.volume; }
    const SeriesList& seriesList() const override { return state_.viewer.series; }
    const Series* sourceSeries() const override;
    bool prepareVolume(QWidget* owner) override;
    SliceRequest activeSlice() const override;
    void openPaths(const std::vector<std::filesystem::path>& paths) override;
    void maskChanged() override;
    WindowPrompts& prompts() override { return scriptablePrompts; }

    // The series the volume features work on: the active pane's (or its reformat's source) when it
    // makes a volume, else the largest that does; -1 for none.
    int32_t volumeSeriesIndex() const;
    // The 3D windows' builds read the series' pixels: they finish before those go.
    void waitForVrBuilds();

    SwitchablePrompts scriptablePrompts; // the real dialogs unless the self-test answers them
    // One 3D window at a time; each form keeps its own settings.
    VrSettings vrSettings, embeddedVrSettings;
    QPointer<MprWindow> mpr;
    QPointer<VrWindow> vr;
    QPointer<VrWindow> embeddedVr; // over pane 4 of the four-pane reformat view

  private:
    AppState& state_;
    FeatureWindow& window_;
};

// The session of the main window behind `ctx`, made on first use.
VolumeWindows& volumeWindows(FeatureContext& ctx);

// A closed volume window's grids were built on worker threads that have ended: once it is gone,
// their memory goes back to the system.
inline void returnMemoryWhenGone(QObject& window) {
    QObject::connect(&window, &QObject::destroyed, [] { returnFreedMemory(); });
}

// Paints the open volume windows in the current theme; after every open and every theme change.
inline void paintVolumeWindowsInTheme(VolumeWindows& vw) {
    const ThemeColours colours = themeColours(currentTheme());
    if (vw.mpr) vw.mpr->setColours(colours);
    for (VrWindow* vr : {vw.vr.data(), vw.embeddedVr.data()})
        if (vr) vr->setColours(colours);
}

} // namespace vel
