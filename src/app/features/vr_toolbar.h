#pragma once
// The 3D window's toolbar in the shell's theme: its twenty slots as themed buttons with icons,
// reporting to the window.

#include "volume/ui/vr_window.h"

namespace vel {

// The themed toolbar for `window`, ready for VrWindow::setToolbar.
WindowToolbar makeVrToolbar(VrWindow& window);

} // namespace vel
