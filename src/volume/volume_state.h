#pragma once
// What the volume windows and the main window's panes share: the editing volume, its mask, the MPR
// crosshair and window, the brush, and the panes' mask modes. The application owns one and hands it to the
// windows by reference.

#include "volume/mask.h"
#include "volume/mask_history.h"
#include "volume/volume.h"

namespace vel {

// How the main window's panes treat the mask: editing with the left button, a flood armed for the
// next click, and the contour and black-and-white views.
struct MaskEditState {
    bool editMode = false;
    bool floodArmed = false;
    bool showContour = true;
    bool showBinary = false;
    int mouseX = -1, mouseY = -1; // the pointer over the viewport while editing, for the brush outline
};

struct VolumeState {
    Volume volume;
    Mask mask;
    MaskHistory maskHistory; // the mask's earlier states, for undo
    MprView mprView;
    BrushState brush;
    MaskEditState edit;
};

} // namespace vel
