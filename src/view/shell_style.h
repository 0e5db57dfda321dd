#pragma once
// The colours and fonts the viewer's drawing takes from the shell's current theme. The shell fills
// it; the view code never reaches into the theme itself.

#include "ui/theme_colours.h"

#include <QFont>

namespace vel {

struct ShellStyle : ThemeColours {
    QFont ui13, ui12, mono14, ui15Bold;
    int panelWidth = 180; // series panel width at 96 DPI
};

} // namespace vel
