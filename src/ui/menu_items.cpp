/*
 * Builds menu items as plain data and finds command items by identifier, searching through nested
 * submenus. Command and submenu texts are cut to kMenuTextLimit UTF-8 characters; shortcuts are
 * not cut.
 */
#include "ui/menu_items.h"

#include <cstdint>

namespace vel {

namespace {

// Cuts UTF-8 text to the menu limit without splitting a character.
std::string cutMenuText(std::string text) {
    size_t chars = 0, i = 0;
    while (i < text.size() && chars < kMenuTextLimit) {
        ++i;
        while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    text.resize(i);
    return text;
}

} // namespace

MenuItem menuCommand(int id, std::string text, std::string shortcut, bool checked) {
    MenuItem m;
    m.id = id;
    m.text = cutMenuText(std::move(text));
    m.shortcut = std::move(shortcut);
    m.checked = checked;
    return m;
}

MenuItem menuUnavailable(int id, std::string text, std::string shortcut) {
    MenuItem m = menuCommand(id, std::move(text), std::move(shortcut));
    m.enabled = false;
    return m;
}

MenuItem menuSeparator() {
    MenuItem m;
    m.kind = MenuItem::Kind::separator;
    return m;
}

MenuItem menuSubmenu(std::string title, Menu items) {
    MenuItem m;
    m.kind = MenuItem::Kind::submenu;
    m.text = cutMenuText(std::move(title));
    m.items = std::move(items);
    return m;
}

const MenuItem* findMenuItem(const Menu& menu, int id) {
    for (const MenuItem& m : menu) {
        // Only command items match. Separators and submenus are never returned even though their
        // id is 0. When identifiers repeat, the first match found depth-first wins.
        if (m.kind == MenuItem::Kind::command && m.id == id) return &m;
        if (m.kind == MenuItem::Kind::submenu)
            if (const MenuItem* found = findMenuItem(m.items, id)) return found;
    }
    return nullptr;
}

} // namespace vel
