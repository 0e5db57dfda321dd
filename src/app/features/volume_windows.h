#pragma once
// What the MPR, 3D and mask features share: the volume and mask of one series, the 3D settings, the
// windows opened on them, and the prompts their file dialogs and message boxes go through (the
// self-test answers them in place of the user).

#include "dicom/zeroed_memory.h"
#include "ui/theme.h"
#include "ui/window_prompts.h"
#include "volume/ui/mpr_window.h"
#include "volume/ui/vr_window.h"
#include "volume/volume_state.h"

#include <QPointer>

namespace vel {

struct VolumeWindows {
    VolumeState volume;
    VrSettings vrSettings;
    SwitchablePrompts prompts;
    QPointer<MprWindow> mpr;
    QPointer<VrWindow> vr;
    QPointer<VrWindow> embeddedVr; // over pane 4 of the four-pane reformat view

    // The 3D windows' builds read the series' pixels: they finish before those go.
    void waitForVrBuilds() {
        if (vr) vr->waitForBuild();
        if (embeddedVr) embeddedVr->waitForBuild();
    }
    ~VolumeWindows() { waitForVrBuilds(); }
};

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
