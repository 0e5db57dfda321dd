#pragma once
// Qt key events as Windows virtual-key codes, the key numbers of keys.ini and of the key handling.

class QKeyEvent;

namespace vel {

// Virtual-key codes the key handling names.
namespace vk {
inline constexpr int kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B, kSpace = 0x20;
inline constexpr int kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kDelete = 0x2E;
inline constexpr int kF1 = 0x70, kF2 = 0x71, kF3 = 0x72, kF5 = 0x74, kF11 = 0x7A, kF12 = 0x7B;
inline constexpr int kShift = 0x10, kControl = 0x11, kMenu = 0x12;
} // namespace vk

// The virtual-key code of a Qt key (Qt::Key value) with or without the keypad modifier; 0 when the
// key has none.
int virtualKeyFromQt(int qtKey, bool keypad);
// The event's virtual-key code. Letter and digit keys of a non-Latin layout (Cyrillic, Greek...)
// are known by their position on the keyboard, as Windows knows them.
int virtualKey(const QKeyEvent& event);

} // namespace vel
