/*
 * Keeps the keyboard shortcuts of a fixed command table, with user overrides read from the keys
 * section of an ini file. Overrides sit in gBindings by command name, and a command without one
 * falls back to its default key and Ctrl flag from kCommands. setKeyBinding writes to the file at
 * once, and rebinding to the default deletes the entry instead, so the file holds only
 * differences. A load must come first, since the setters and resetKeyBindings write to the file it
 * remembers.
 */
#include "app/key_bindings.h"

#include "load/app_data.h"
#include "load/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>

namespace vel {

namespace {

constexpr std::string_view kSection = "keys";
// Values longer than this are cut before parsing, as the fixed read buffer did.
constexpr size_t kMaxValueChars = 79;
// Virtual-key codes run from 1 to 254; anything else in the file is not a key.
constexpr long kMaxVirtualKey = 0xFE;

// Rows in boundKey and setKeyBinding are positions in this array, so reordering it changes which
// command a row index names.
constexpr KeyCommand kCommands[] = {
    {"tool:windowlevel", 0x57, false, u"tWL"},
    {"tool:zoom", 0x5A, false, u"tZoom"},
    {"tool:pan", 0x50, false, u"tPan"},
    {"tool:length", 0x4C, false, u"tLength"},
    {"tool:ellipse", 0x45, false, u"tEllipse"},
    {"tool:rect", 0x52, false, u"tRect"},
    {"tool:angle", 0x41, false, u"tAngle"},
    {"tool:cobb", 0x43, false, u"tCobb"},
    {"tool:probe", 0x56, false, u"tProbe"},
    {"tool:freehand", 0x46, false, u"tFreehand"},
    {"cine", 0x20, false, u"cine"},
    {"frame:next", 0x28, false, u"kFrameNext"},
    {"frame:prev", 0x26, false, u"kFramePrev"},
    {"series:next", 0x27, false, u"kSeriesNext"},
    {"series:prev", 0x25, false, u"kSeriesPrev"},
    {"open", 0x4F, false, u"open"},
    {"toggle:meas", 0x4D, false, u"hideMeas"},
    {"op:fullscreen", 0x7A, false, u"fullscreen2"},
    {"toggle:overlay", 0x09, false, u"overlays"},
    {"toggle:anon", 0x71, false, u"anonMode"},
    {"help", 0x70, false, u"help"},
    {"eraser", 0x2E, false, u"eraser2"},
    {"op:fit", 0xBB, false, u"fit"},
    {"export:png", 0x53, true, u"exportPng"},
};

std::filesystem::path gFile;
// std::less<> lets lookups take a string_view without building a std::string.
std::map<std::string, KeyBinding, std::less<>> gBindings;

const KeyCommand* findCommand(std::string_view name) {
    for (const KeyCommand& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// A number as C's strtol with base 0 reads it ("0x" hexadecimal, leading 0 octal, else decimal);
// `end` is left after the digits.
long readNumber(const char* text, const char** end) {
    char* stop = nullptr;
    errno = 0;
    const long v = std::strtol(text, &stop, 0);
    *end = stop;
    // An out-of-range number reads as 0, which parseBinding rejects as a key and treats as no
    // Ctrl.
    return errno == ERANGE ? 0 : v;
}

// "0x4B,1" → (0x4B, true); nothing for values a person or an older version may have garbled.
std::optional<KeyBinding> parseBinding(const std::string& value) {
    const char* end = nullptr;
    const long key = readNumber(value.c_str(), &end);
    // Rejects keys outside 1 to 254 and any number not followed directly by a comma, e.g. "75"
    // alone or "300,0".
    if (key <= 0 || key > kMaxVirtualKey || *end != ',') return std::nullopt;
    const long ctrl = readNumber(end + 1, &end);
    // Any non-zero number after the comma means Ctrl, and text after it is ignored; e.g. "75,2"
    // gives key 75 with Ctrl, and "75," gives no Ctrl.
    return KeyBinding{int(key), ctrl != 0};
}

void readFile() {
    // Clearing first drops overrides from any file loaded before.
    gBindings.clear();
    for (const KeyCommand& c : kCommands) {
        const std::string value = iniRead(gFile, kSection, c.name, "", kMaxValueChars);
        // A missing or empty entry leaves the command on its default.
        if (value.empty()) continue;
        if (const auto b = parseBinding(value)) gBindings[c.name] = *b;
    }
}

} // namespace

std::span<const KeyCommand> keyCommands() { return kCommands; }

void loadKeyBindings() {
    const std::filesystem::path dir = ensureAppDataDir();
    // With no data folder, keys.ini is taken relative to the working directory.
    loadKeyBindingsFrom(dir.empty() ? std::filesystem::path("keys.ini") : dir / "keys.ini");
}

void loadKeyBindingsFrom(const std::filesystem::path& file) {
    gFile = file;
    readFile();
}

bool keyMatches(std::string_view command, int key, bool ctrl) {
    // An override replaces the default entirely, so the default key no longer matches that
    // command.
    if (const auto it = gBindings.find(command); it != gBindings.end())
        return it->second.key == key && it->second.ctrl == ctrl;
    const KeyCommand* c = findCommand(command);
    return c && c->defaultKey == key && c->defaultCtrl == ctrl;
}

KeyBinding boundKey(int row) {
    // A row outside the table gives a default-constructed KeyBinding.
    if (row < 0 || size_t(row) >= std::size(kCommands)) return {};
    const KeyCommand& c = kCommands[row];
    if (const auto it = gBindings.find(std::string_view(c.name)); it != gBindings.end()) return it->second;
    return {c.defaultKey, c.defaultCtrl};
}

std::string keyName(int key, bool ctrl) {
    std::string name = ctrl ? "Ctrl+" : "";
    switch (key) {
    case 0x08:
        return name + "Bksp";
    case 0x09:
        return name + "Tab";
    case 0x0D:
        return name + "Enter";
    case 0x20:
        return name + "Space";
    case 0x21:
        return name + "PgUp";
    case 0x22:
        return name + "PgDn";
    case 0x23:
        return name + "End";
    case 0x24:
        return name + "Home";
    case 0x25:
        return name + "←";
    case 0x26:
        return name + "↑";
    case 0x27:
        return name + "→";
    case 0x28:
        return name + "↓";
    case 0x2D:
        return name + "Ins";
    case 0x2E:
        return name + "Del";
    case 0xBB:
        return name + "+";
    case 0xBD:
        return name + "-";
    default:
        break;
    }
    char buf[16];
    // Letters print as themselves, 0x70 to 0x7B as F1 to F12 (0x72 gives "F3"), and anything else
    // as hex.
    if (key >= 0x41 && key <= 0x5A)
        std::snprintf(buf, sizeof buf, "%c", char(key));
    else if (key >= 0x70 && key <= 0x7B)
        std::snprintf(buf, sizeof buf, "F%u", unsigned(key - 0x6F));
    else
        std::snprintf(buf, sizeof buf, "0x%02X", unsigned(key) & 0xFFu);
    return name + buf;
}

void setKeyBinding(int row, int key, bool ctrl) {
    if (row < 0 || size_t(row) >= std::size(kCommands) || key <= 0 || key > kMaxVirtualKey) return;
    const KeyCommand& c = kCommands[row];
    // Choosing the default again removes both the override and its file entry.
    if (key == c.defaultKey && ctrl == c.defaultCtrl) {
        gBindings.erase(std::string(c.name));
        iniDeleteKey(gFile, kSection, c.name);
        return;
    }
    gBindings[c.name] = {key, ctrl};
    char value[32];
    // Written in the form parseBinding reads back, e.g. key 75 with Ctrl as "0x4B,1".
    std::snprintf(value, sizeof value, "0x%X,%u", unsigned(key), unsigned(ctrl));
    iniWrite(gFile, kSection, c.name, value);
}

void resetKeyBindings() {
    gBindings.clear();
    iniDeleteSection(gFile, kSection);
}

} // namespace vel
