#pragma once
// The main window's key presses (the viewport forwards its keys here), interpreted in a fixed
// order: frame and series stepping, cine, help and full screen, the polygon and Esc rules, the
// toggles, the fixed keys, then the rebindable tool keys. Each step names a command of the table;
// a step whose command is disabled (cine with nothing loaded, Enter with no polygon) lets the key
// go on to the next step.

#include "app/commands.h"

namespace vel {

struct KeyPress {
    int key = 0; // virtual-key code (virtual_keys.h)
    bool ctrl = false, alt = false, shift = false;
};

// The command the key runs; 0 when it runs none.
int commandForKey(const CommandTable& table, const KeyPress& press);

// Runs the key's command; true when the key did something.
bool handleKeyDown(const Dispatcher& d, const KeyPress& press);

} // namespace vel
