#pragma once
// What the volume windows share: the editing volume, its mask, the MPR crosshair and window, and
// the brush. The application owns one and hands it to the windows by reference.

#include "volume/mask.h"
#include "volume/volume.h"

namespace vel {

struct VolumeState {
    Volume volume;
    Mask mask;
    MprView mprView;
    BrushState brush;
};

} // namespace vel
