#pragma once
// One toolbar entry as every window's toolbar takes it; each window keeps its own table of them.

namespace vel {

// One toolbar entry; an entry with id 0 is a separator.
struct ToolbarButton {
    int id = 0;
    const char* label = "";   // UTF-8, under the icon in a labelled toolbar
    const char* tooltip = ""; // UTF-8
    bool menuOnly = false;    // any click opens the button's menu (kind M)
    bool arrow = false;       // has a drop-down arrow part (kind A)
    bool tool = false;        // pressed state follows the current tool (kind T)
    int icon = 0;
    bool rightAligned = false; // kept at the right edge, never hidden (the full-screen button)

    bool isSeparator() const { return id == 0; }
};

} // namespace vel
