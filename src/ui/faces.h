#pragma once
// The faces every window draws its text with: the first installed face of the design's list, else
// the generic sans-serif or monospace family.

#include <QFont>
#include <QString>
#include <QStringList>

namespace vel {

// The first face of `wanted` found in `installed` (compared without regard to case), else `fallback`.
QString firstInstalledFace(const QStringList& wanted, const QStringList& installed, const QString& fallback);

// The interface face ("Segoe UI Variable Text", "Segoe UI", "Tahoma", else the generic sans-serif)
// and the monospaced face ("Cascadia Mono", "Consolas", "Courier New", else the generic monospace).
QString interfaceFace();
QString monoFace();

// Fonts by their height in 96-DPI pixels, fractions allowed.
QFont interfaceFont(double px, QFont::Weight weight = QFont::Normal);
QFont monoFont(double px, QFont::Weight weight = QFont::Normal);

} // namespace vel
