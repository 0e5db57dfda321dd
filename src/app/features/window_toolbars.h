#pragma once
// The MPR and 3D windows' toolbars in the shell's theme: their slots as themed buttons with icons,
// reporting to the window.

#include "volume/ui/mpr_window.h"
#include "volume/ui/vr_window.h"

namespace vel {

// The themed toolbars, ready for the windows' setToolbar.
WindowToolbar makeVrToolbar(VrWindow& window);
WindowToolbar makeMprToolbar(MprWindow& window);

} // namespace vel
