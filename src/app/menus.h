#pragma once
// The toolbar buttons' drop-down menus and the small menus of the tool buttons.

#include "app/command_host.h"

namespace vel {

// Tool-menu groups: browse tools, measurement tools, window presets.
enum ToolMenuGroup { kToolMenuBrowse = 0, kToolMenuMeasure = 1, kToolMenuPresets = 2 };

// The drop-down menu of a toolbar button (41001, 41002, 41004…41011, 41013…41015, 41017, 41021);
// empty for buttons without one.
Menu toolbarMenu(CommandHost& host, int buttonId);
// Builds and shows that menu at the point and runs the chosen command.
void showMenu(CommandHost& host, int buttonId, ScreenPoint at);

// Items 100 + tool (300 for the eraser) or 220 + preset, the current one marked.
Menu toolMenu(CommandHost& host, int group);
void showToolMenu(CommandHost& host, int group, ScreenPoint at);
// Runs a tool-menu item: sets the tool (cancelling a measurement in progress) or applies the preset.
void runToolMenuItem(CommandHost& host, int item);

} // namespace vel
