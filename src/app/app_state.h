#pragma once
// The application's state in one record, outside the widgets: the main window shows it and the
// features' command rows change it. One instance, user-interface thread only; tests build their own.

#include "view/viewer.h"
#include "volume/volume_state.h"

namespace vel {

// How the main window frames the viewport.
struct ShellState {
    bool panelShown = true;
    bool toolbarShown = true; // the toolbar and the frame slider
    bool distractionFree = false;
    bool fullscreen = false;
};

struct AppState {
    Viewer viewer; // series list, panes and view, display switches, sort, measurements, thumbnails
    ShellState shell;
    // The editing volume and its mask, shared by the panes, the MPR and 3D windows and the case order.
    VolumeState volume;
};

} // namespace vel
