#pragma once
// The user's commands on the mask files, shared by the MPR window and the main window: NIfTI
// save and load with their message boxes, and the region's surface as STL.

#include "ui/window_prompts.h"
#include "volume/volume_state.h"

class QWidget;

namespace vel {

// The save dialog, then the file; true when the mask was written.
bool saveMaskDialog(QWidget* owner, VolumeState& state, WindowPrompts& prompts);
// The open dialog, then the import; true when the mask was replaced.
bool loadMaskDialog(QWidget* owner, VolumeState& state, WindowPrompts& prompts);
// The save dialog, then the closed surface of the mask; true when the file was written.
bool exportRegionStl(QWidget* owner, VolumeState& state, WindowPrompts& prompts);

} // namespace vel
