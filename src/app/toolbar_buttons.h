#pragma once
// The toolbar's button records and the main window's button table.

#include <vector>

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

// Button identifiers the shell refers to by name.
inline constexpr int kToolbarMenu = 41001;
inline constexpr int kToolbarWindow = 41011;
inline constexpr int kToolbarPan = 41012;
inline constexpr int kToolbarZoom = 41013;
inline constexpr int kToolbarMeasure = 41014;
inline constexpr int kToolbarCine = 41016;
inline constexpr int kToolbarCrosshair = 41040;
inline constexpr int kToolbarScreen = 41022;

// The main window's buttons, separators included, in their order on the toolbar.
const std::vector<ToolbarButton>& mainToolbarButtons();

// The tool button shown pressed for a current tool (0 when none is).
int toolbarButtonForTool(int tool);

} // namespace vel
