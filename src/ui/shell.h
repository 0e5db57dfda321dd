#pragma once
// What every feature's commands ask of their window: the status line, a warning box, a pop-up
// menu, where a toolbar button's menu opens, and the refresh after a command.

#include "ui/menu_items.h"

#include <string_view>

namespace vel {

// A point on the screen where a menu opens (its top-left corner).
struct ScreenPoint {
    int x = 0, y = 0;
};

class Shell {
  public:
    virtual ~Shell() = default;
    // The status line, already cut to its length.
    virtual void setStatus(std::string_view text) = 0;
    virtual void showWarning(std::string_view title, std::string_view text) = 0;
    // Shows the menu with its top-left corner at the point; the chosen identifier, 0 when dismissed.
    virtual int popupMenu(const Menu& menu, ScreenPoint at) = 0;
    // The bottom-left corner of a toolbar button, where its menu opens.
    virtual ScreenPoint buttonMenuPoint(int buttonId) = 0;
    // After a command: toolbar state, frame slider and every painted area.
    virtual void refresh() = 0;
};

} // namespace vel
