#pragma once
// Shows a menu built as data (menu_items.h) as a themed Qt pop-up menu.

#include "ui/menu_items.h"

#include <QPoint>

class QWidget;

namespace vel {

// Runs the menu at the screen point and returns the chosen item's identifier, 0 when dismissed.
int showMenuItems(const Menu& menu, QPoint screenPos, QWidget* parent);

} // namespace vel
