#pragma once
// The theme colours every window paints with: the main window's panel and status bar, the dialog
// window, the link windows, and the windows of the subsystems to come. The shell fills one from its
// current theme (ui/theme.h, themeColours); windows never reach into the theme themselves.

#include <QColor>

namespace vel {

struct ThemeColours {
    QColor window{0x12, 0x13, 0x16};     // window background
    QColor status{0x16, 0x17, 0x1b};     // status bar
    QColor toolbar{0x1b, 0x1e, 0x23};    // toolbars, and the status strips of the volume windows
    QColor panel{0x1e, 0x20, 0x24};      // side panel, dialogs and small windows
    QColor card{0x24, 0x27, 0x2c};       // series cards
    QColor activeCard{0x2c, 0x30, 0x38}; // the active card; hovered dialog controls
    QColor text{0xe6, 0xe6, 0xe6};
    QColor dimText{0x9a, 0x9e, 0xa6};
    QColor border{0x3a, 0x3e, 0x46};
    QColor accent{0x2f, 0x7d, 0xf6};
    QColor onAccent{0xff, 0xff, 0xff}; // text on the accent colour
    QColor face{0x2a, 0x2d, 0x33};     // edit boxes and buttons
    QColor hover{0x34, 0x38, 0x40};    // a control under the pointer
    QColor overlayText{0xff, 0xff, 0xff};
    QColor measure{0xff, 0xd0, 0x40};
};

} // namespace vel
