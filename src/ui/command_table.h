#pragma once
// The command table: every command of a window is one row owned by the feature it belongs to.
// The dispatcher, the menus, the toolbar, the context menu and the keys all read these rows.

#include "ui/menu_items.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vel {

struct CommandRow {
    int id = 0;
    // Menu text: the text table's key, or `text` when the text is computed (recent paths, themes).
    std::string textKey;
    std::function<std::string()> text;
    std::function<bool()> enabled; // empty: always
    std::function<bool()> checked; // empty: never
    // Empty: the feature is not in this version; running the row says so in the status line and
    // menus show it dimmed.
    std::function<void()> action;
    // A toolbar button's command ends with "Pressed: <label>" in the status line.
    bool reportsPress = false;

    bool available() const { return bool(action); }
    bool isEnabled() const { return available() && (!enabled || enabled()); }
    bool isChecked() const { return checked && checked(); }
    std::string menuText() const;
};

// A row whose feature is not built yet.
CommandRow unavailableRow(int id, std::string textKey = {});

class CommandTable;

// A menu item from the command's row: its text, check mark and availability; `shortcut` is a label
// only. An identifier without a row gives a dimmed item.
MenuItem rowItem(const CommandTable& table, int id, const char* shortcut = "");

class CommandTable {
  public:
    // Adds the row. Two features giving the same identifier is a mistake: the later row wins and
    // the identifier is noted in duplicateIds.
    void add(CommandRow row);
    const std::vector<int>& duplicateIds() const { return duplicates_; }
    // The row with the identifier; null when there is none.
    const CommandRow* find(int id) const;
    // Calls `f` for every row in identifier order.
    void forEach(const std::function<void(const CommandRow&)>& f) const;

  private:
    std::map<int, CommandRow> rows_;
    std::vector<int> duplicates_;
};

} // namespace vel
