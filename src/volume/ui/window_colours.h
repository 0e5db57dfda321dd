#pragma once
// The theme colours the volume windows paint with. The shell fills them from its current theme;
// the defaults are the first built-in theme, so a window stands on its own in tests.

#include <QColor>

namespace vel {

struct WindowColours {
    QColor window{0x15, 0x17, 0x1B};      // c0, window background
    QColor toolbar{0x1B, 0x1E, 0x23};     // c2, toolbar and status strip
    QColor text{0xE8, 0xEA, 0xED};        // c7
    QColor dimText{0xA0, 0xA7, 0xB1};     // c8
    QColor border{0x2D, 0x31, 0x38};      // c9
    QColor accent{0x3A, 0xB8, 0xD6};      // c10
    QColor onAccent{0x05, 0x20, 0x29};    // c11
    QColor hover{0x27, 0x29, 0x2D};       // c12 over c4
    QColor controlFace{0x27, 0x2A, 0x2F}; // edit boxes
    QColor overlayText{0xF2, 0xD3, 0x6B}; // c15, texts drawn over images
};

} // namespace vel
