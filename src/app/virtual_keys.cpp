/*
 * Turns Qt key events into Windows virtual-key codes. virtualKeyFromQt tries rules in a fixed
 * order. Keypad digits and operators come first, but only when the keypad modifier is set. Next
 * come the contiguous ranges for letters, digits and F1 to F24, which are computed arithmetically.
 * Any remaining keys are looked up in the named-key table. virtualKey applies that mapping and,
 * only when it yields 0, falls back to the key's physical position on the keyboard. That fallback
 * is taken from the X11 scan code and only under the xcb platform.
 */
#include "app/virtual_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <span>

namespace vel {

namespace {

// One entry mapping a Qt::Key value to its virtual-key code. The lookup walks the table in order
// and returns the first entry whose Qt key matches.
struct KeyPair {
    int qt;
    int vk;
};

// Keys whose code is not simply their Latin letter or digit.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08},    {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D},       {Qt::Key_Enter, 0x0D},      {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},      {Qt::Key_Alt, 0x12},        {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},     {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},       {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},         {Qt::Key_Left, 0x25},       {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},       {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},       {Qt::Key_Delete, 0x2E},     {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},         {Qt::Key_NumLock, 0x90},    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA},    {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},         {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},        {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},      {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},     {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33},   {Qt::Key_Dollar, 0x34},     {Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, 0x36},  {Qt::Key_Ampersand, 0x37},  {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},    {Qt::Key_ParenRight, 0x30},
};

// Keypad keys: VK_NUMPAD0… and the keypad operators.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// Linux input key codes of the letter and digit keys, by position: the code of 'A' + i.
constexpr int kLetterKeyCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Key codes 2…11 are the digits 1…9, 0.
constexpr int kFirstDigitKeyCode = 2;
// X11 key codes are the Linux input codes + 8.
constexpr unsigned kX11KeyCodeOffset = 8;

// The search is linear and the first match wins. Key_Asterisk appears in both tables, so which
// code it gets depends on which table the caller searches.
int lookup(std::span<const KeyPair> table, int qtKey) {
    for (const KeyPair& p : table)
        if (p.qt == qtKey) return p.vk;
    // 0 means the key has no code, and every caller treats 0 as a miss so the next rule can be
    // tried.
    return 0;
}

// The key's position on an X11 keyboard, for layouts whose letters are not Latin.
int virtualKeyFromX11Code(unsigned nativeCode) {
    // The offset check keeps the unsigned subtraction below from wrapping. Scan codes are read
    // this way only under the xcb platform, and every other platform gets 0.
    if (nativeCode < kX11KeyCodeOffset || QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    const int code = int(nativeCode - kX11KeyCodeOffset);
    for (int i = 0; i < 26; ++i)
        if (kLetterKeyCodes[i] == code) return 'A' + i;
    if (code >= kFirstDigitKeyCode && code < kFirstDigitKeyCode + 10)
        return code == kFirstDigitKeyCode + 9 ? '0' : '1' + (code - kFirstDigitKeyCode);
    return 0;
}

} // namespace

int virtualKeyFromQt(int qtKey, bool keypad) {
    if (keypad) {
        // With the keypad modifier set, digits map to VK_NUMPAD0 and up, so keypad 7 gives 0x60 +
        // 7 = 0x67 instead of 0x37.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
        // When a keypad key is in neither keypad rule, control falls through to the ordinary rules
        // below. Keypad Enter, for example, is then found as Key_Enter in the named-key table.
        if (const int v = lookup(kKeypadKeys, qtKey)) return v;
    }
    // Qt's letter and digit key values are contiguous, so each code is an offset within its range.
    // For example, Key_C gives 0x41 + 2 = 0x43 and Key_F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    return lookup(kNamedKeys, qtKey);
}

int virtualKey(const QKeyEvent& event) {
    const int v = virtualKeyFromQt(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    // The mapping from Qt's key value takes precedence. The scan code is used only when that
    // mapping gives 0, for example for a Cyrillic letter whose key() lies outside Key_A to Key_Z.
    return v ? v : virtualKeyFromX11Code(event.nativeScanCode());
}

} // namespace vel
