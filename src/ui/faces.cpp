/*
 * Chooses the interface face and the monospaced face from preference lists, taking the first
 * installed entry and falling back to Qt's system general or fixed font. It then builds fonts of a
 * given pixel height from them. Each choice is cached in a function static on first use, so fonts
 * added after that first call do not change it.
 */
#include "ui/faces.h"

#include <QFontDatabase>

namespace vel {

namespace {

QFont sizedFont(const QString& family, double px, QFont::Weight weight) {
    QFont f(family);
    // Qt's logical pixel is the 96-DPI pixel, where one point is 96/72 pixels.
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setWeight(weight);
    return f;
}

} // namespace

QString firstInstalledFace(const QStringList& wanted, const QStringList& installed, const QString& fallback) {
    for (const QString& face : wanted) {
        if (installed.contains(face, Qt::CaseInsensitive)) return face;
    }
    return fallback;
}

QString interfaceFace() {
    // The face is computed once per process; initialising a function-local static is thread-safe.
    static const QString face =
        firstInstalledFace({"Segoe UI Variable Text", "Segoe UI", "Tahoma"}, QFontDatabase::families(),
                           QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return face;
}

QString monoFace() {
    static const QString face =
        firstInstalledFace({"Cascadia Mono", "Consolas", "Courier New"}, QFontDatabase::families(),
                           QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return face;
}

QFont interfaceFont(double px, QFont::Weight weight) { return sizedFont(interfaceFace(), px, weight); }

QFont monoFont(double px, QFont::Weight weight) {
    QFont f = sizedFont(monoFace(), px, weight);
    // The hint steers Qt's font matching toward a fixed-pitch face when the family itself cannot
    // be matched.
    f.setStyleHint(QFont::Monospace);
    return f;
}

} // namespace vel
