/*
 * Rows are kept in a map keyed by identifier. add replaces an existing row and records the
 * repeated identifier, and rowItem builds a menu item from a row, falling back to a dimmed item
 * when no row exists.
 */
#include "ui/command_table.h"

#include "load/text_table.h"

namespace vel {

// A computed text function takes precedence over the text key.
std::string CommandRow::menuText() const { return text ? text() : std::string(lookupText(textKey)); }

CommandRow unavailableRow(int id, std::string textKey) {
    CommandRow row;
    row.id = id;
    row.textKey = std::move(textKey);
    return row;
}

void CommandTable::add(CommandRow row) {
    const int id = row.id;
    // insert_or_assign reports false when the identifier was already present; the new row still
    // replaces the old one.
    if (!rows_.insert_or_assign(id, std::move(row)).second) duplicates_.push_back(id);
}

MenuItem rowItem(const CommandTable& table, int id, const char* shortcut) {
    const CommandRow* row = table.find(id);
    // With no row, the item is unavailable and has empty text.
    if (!row) return menuUnavailable(id, {}, shortcut);
    MenuItem item = menuCommand(id, row->menuText(), shortcut, row->isChecked());
    item.enabled = row->isEnabled();
    return item;
}

const CommandRow* CommandTable::find(int id) const {
    const auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : &it->second;
}

void CommandTable::forEach(const std::function<void(const CommandRow&)>& f) const {
    for (const auto& [id, row] : rows_) f(row);
}

} // namespace vel
