#pragma once
// The embedded IBM Plex faces and the shell's fonts, taken from the first installed face of each design
// list with the generic family as the last resort.

#include <QFont>
#include <QString>
#include <QStringList>

namespace vel {

// Adds the seven embedded faces (IBM Plex Mono 400/500/600, IBM Plex Sans 400/500/600/700) as
// application fonts. A face that cannot be read or added is skipped; returns how many were added.
int loadEmbeddedFonts();

// The first face of `wanted` found in `installed` (compared without regard to case), else `fallback`.
QString firstInstalledFace(const QStringList& wanted, const QStringList& installed, const QString& fallback);

// The interface face ("Segoe UI Variable Text", "Segoe UI", "Tahoma", else the generic sans-serif)
// and the monospaced face ("Cascadia Mono", "Consolas", "Courier New", else the generic monospace).
QString interfaceFace();
QString monoFace();

// Fonts by their height in 96-DPI pixels, fractions allowed.
QFont interfaceFont(double px, QFont::Weight weight = QFont::Normal);
QFont monoFont(double px, QFont::Weight weight = QFont::Normal);

// Interface 13 regular, interface 12 regular, monospaced 14 regular, interface 15 bold.
struct ShellFonts {
    QFont ui13;
    QFont ui12;
    QFont mono14;
    QFont ui15Bold;
};
const ShellFonts& shellFonts();

} // namespace vel
