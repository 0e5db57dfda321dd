#pragma once
// The main window's toolbar buttons and which of them shows the current tool as pressed.

#include "ui/toolbar_buttons.h"

#include <vector>

namespace vel {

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
