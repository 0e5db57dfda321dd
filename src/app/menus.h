#pragma once
// The toolbar buttons' drop-down menus and the small menus of the tool buttons, laid out here and
// filled from the command table's rows (text, check mark, availability).

#include "app/commands.h"

namespace vel {

// Tool-menu groups: browse tools, measurement tools, window presets.
enum ToolMenuGroup { kToolMenuBrowse = 0, kToolMenuMeasure = 1, kToolMenuPresets = 2 };

// The drop-down menu of a toolbar button (41001, 41002, 41004…41011, 41013…41015, 41017, 41021);
// empty for buttons without one.
Menu toolbarMenu(const CommandTable& table, int buttonId);
// Builds and shows that menu at the point and runs the chosen command.
void showMenu(const Dispatcher& d, int buttonId, ScreenPoint at);

// Items 100 + tool (300 for the eraser) or 220 + preset, the current one marked.
Menu toolMenu(const CommandTable& table, int group);
void showToolMenu(const Dispatcher& d, int group, ScreenPoint at);

// Shows a menu and runs the chosen item when it is enabled; a dismissed menu changes nothing.
void runMenu(const Dispatcher& d, const Menu& menu, ScreenPoint at);

} // namespace vel
