#pragma once
// The 24 rebindable viewer commands, their default keys and the user's bindings in keys.ini
// (section "keys", "command=0x<code>,<ctrl>", only for commands moved off their default). Keys are
// Windows virtual-key codes, the format the file shares across platforms (virtual_keys.h maps Qt
// keys to them).

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vel {

struct KeyCommand {
    const char* name; // "tool:zoom", "frame:next", ...
    int defaultKey;   // virtual-key code
    bool defaultCtrl;
    const char16_t* labelKey; // text-table key of the command's label
};

struct KeyBinding {
    int key = 0;
    bool ctrl = false;
};

// The command table in its fixed order, which is also the display order.
std::span<const KeyCommand> keyCommands();

// Start-up: makes sure the app-data folder exists, remembers keys.ini there (or "keys.ini" in the
// working folder when there is no app-data folder), forgets earlier bindings and reads the file.
void loadKeyBindings();
// The same with an explicit file.
void loadKeyBindingsFrom(const std::filesystem::path& file);

// Whether the key (with Ctrl held or not) runs the command: the user's binding when there is one,
// else the default. False for an unknown command. Shift and Alt play no part.
bool keyMatches(std::string_view command, int key, bool ctrl);
// The binding in force for the command's row (user binding, else default); {0, false} for a bad row.
KeyBinding boundKey(int row);

// Display name of a key: "Space", "←", "F5", "Ctrl+S", "0x31", ...
std::string keyName(int key, bool ctrl);

// Binds the command of `row`; binding it back to its default removes its line from keys.ini.
void setKeyBinding(int row, int key, bool ctrl);
// Forgets every user binding and deletes section "keys" from keys.ini.
void resetKeyBindings();

} // namespace vel
