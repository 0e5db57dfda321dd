#pragma once
// The main window's key presses (the viewport forwards its keys here), interpreted in a fixed
// order: frame and series stepping, cine, help and full screen, the polygon and Esc rules, the
// toggles, the fixed keys, then the rebindable tool keys.

#include "app/command_host.h"

namespace vel {

struct KeyPress {
    int key = 0; // virtual-key code (virtual_keys.h)
    bool ctrl = false, alt = false, shift = false;
};

// Status texts of the B key.
inline constexpr const char* kNoMaskStatus = "Маски нет: ПКМ → Маска (NIfTI) → Править маску (создаст том)";
inline constexpr const char* kMaskEditOnStatus = "Правка маски: ЛКМ рисует кисть, повторная B — выключить";
inline constexpr const char* kMaskEditOffStatus = "Правка маски выключена";

// True when the key did something.
bool handleKeyDown(CommandHost& host, const KeyPress& press);

} // namespace vel
