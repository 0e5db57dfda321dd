#pragma once
// Pop-up menus as data: built from the viewer's state, shown by showMenuItems (qt_menu.h), which
// returns the chosen item's identifier. Keeping the content apart from the showing lets the
// dispatcher be driven and checked without a window.

#include <string>
#include <vector>

namespace vel {

// Menu item texts are cut to this many characters.
inline constexpr size_t kMenuTextLimit = 47;

struct MenuItem {
    enum class Kind { command, separator, submenu };
    Kind kind = Kind::command;
    int id = 0;
    std::string text;     // UTF-8
    std::string shortcut; // shown in the shortcut column; a label only
    bool checked = false;
    bool enabled = true;
    std::vector<MenuItem> items; // a submenu's items
};
using Menu = std::vector<MenuItem>;

MenuItem menuCommand(int id, std::string text, std::string shortcut = {}, bool checked = false);
MenuItem menuUnavailable(int id, std::string text, std::string shortcut = {});
MenuItem menuSeparator();
MenuItem menuSubmenu(std::string title, Menu items);

// The item with the identifier, searched through submenus; null when absent.
const MenuItem* findMenuItem(const Menu& menu, int id);

} // namespace vel
