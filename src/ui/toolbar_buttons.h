#pragma once
// One toolbar entry as every window's toolbar takes it; each window keeps its own table of them.

#include "load/text_table.h"

namespace vel {

// One toolbar entry; an entry with id 0 is a separator. Label and tooltip are text table keys,
// looked up each time they are drawn or measured so a language change shows at once.
struct ToolbarButton {
    int id = 0;
    const char* labelKey = ""; // under the icon in a labelled toolbar
    const char* tooltipKey = "";
    bool menuOnly = false; // any click opens the button's menu (kind M)
    bool arrow = false;    // has a drop-down arrow part (kind A)
    bool tool = false;     // pressed state follows the current tool (kind T)
    int icon = 0;
    bool rightAligned = false; // kept at the right edge, never hidden (the full-screen button)

    bool isSeparator() const { return id == 0; }
    // UTF-8 in the current language.
    const char* label() const { return lookupText(labelKey); }
    const char* tooltip() const { return lookupText(tooltipKey); }
};

} // namespace vel
