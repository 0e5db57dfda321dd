#pragma once
// The tool buttons' small menus (browse tools, measurement tools with the text and eraser tools,
// window presets) open on a right click on the toolbar's tool buttons: "Окно" gives the presets,
// "Сдвиг" and "Масштаб" the browse tools, "Измерения" the measurement tools.

#include "app/commands.h"

namespace vel {

class Toolbar;

// The tool-menu group of a toolbar button, -1 for buttons without one.
int toolMenuGroupOfButton(int buttonId);

// Installs the right-click handling on the toolbar; it lives as long as the toolbar.
void installToolMenus(Toolbar& toolbar, Dispatcher d);

} // namespace vel
