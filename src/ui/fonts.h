#pragma once
// The embedded IBM Plex faces and the shell's fonts, taken from the first installed face of each design
// list with the generic family as the last resort.

#include "ui/faces.h"

#include <QFont>

namespace vel {

// Adds the seven embedded faces (IBM Plex Mono 400/500/600, IBM Plex Sans 400/500/600/700) as
// application fonts. A face that cannot be read or added is skipped; returns how many were added.
int loadEmbeddedFonts();

// Interface 13 regular, interface 12 regular, monospaced 14 regular, interface 15 bold.
struct ShellFonts {
    QFont ui13;
    QFont ui12;
    QFont mono14;
    QFont ui15Bold;
};
const ShellFonts& shellFonts();

} // namespace vel
