#pragma once
// What the MPR, 3D and mask features share: the volume and mask of one series, the 3D settings and
// the windows opened on them.

#include "volume/ui/mpr_window.h"
#include "volume/ui/vr_window.h"
#include "volume/volume_state.h"

#include <QPointer>

namespace vel {

struct VolumeWindows {
    VolumeState volume;
    VrSettings vrSettings;
    QPointer<MprWindow> mpr;
    QPointer<VrWindow> vr;
    QPointer<VrWindow> embeddedVr; // over pane 4 of the four-pane reformat view
};

} // namespace vel
