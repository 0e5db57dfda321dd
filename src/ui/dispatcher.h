#pragma once
// The command dispatcher: every toolbar button, menu item and fixed key of a window ends in one
// numeric identifier, whose row in the window's command table says what it does.

#include "ui/command_table.h"
#include "ui/shell.h"
#include "ui/toolbar_buttons.h"

#include <string_view>
#include <vector>

namespace vel {

// The command table, where its commands report, and the toolbar whose labels the "Pressed:" status
// names: what the toolbar, the menus and the keys run commands through.
struct Dispatcher {
    const CommandTable& table;
    Shell& shell;
    const std::vector<ToolbarButton>& buttons;
};

// Executes one command, then refreshes the toolbar state, the frame slider and the window.
// A row whose feature is missing says so in the status line; identifiers outside the table do
// nothing. Always true.
bool runCommand(const Dispatcher& d, int id);

// The status line after a toolbar button's command: "Pressed: %s" with the button's label.
void showPressedStatus(Shell& shell, const std::vector<ToolbarButton>& buttons, int buttonId);

// Sets the status line, cut to its 159 characters.
void setStatusText(Shell& shell, std::string_view text);

} // namespace vel
