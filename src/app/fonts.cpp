/*
 * Registers the fonts compiled into the resources and picks the interface and monospaced faces
 * from fixed preference lists, falling back to the system's general or fixed font. Faces and the
 * shell fonts are resolved on first use and kept in function statics, so later changes to the font
 * database do not alter them.
 */
#include "app/fonts.h"

#include <QFile>
#include <QFontDatabase>

// Resources compiled into a static library stay out of the link unless something names them.
static void initFontResources() { Q_INIT_RESOURCE(veldor_fonts); }

namespace vel {
namespace {

// Each name N is loaded from the resource path :/fonts/N.ttf.
const char* const kEmbeddedFaces[] = {"IBMPlexMono-400", "IBMPlexMono-500", "IBMPlexMono-600",
                                      "IBMPlexSans-400", "IBMPlexSans-500", "IBMPlexSans-600",
                                      "IBMPlexSans-700"};

QFont sizedFont(const QString& family, double px, QFont::Weight weight) {
    QFont f(family);
    // Qt's logical pixel is the 96-DPI pixel, where one point is 96/72 pixels.
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setWeight(weight);
    return f;
}

} // namespace

int loadEmbeddedFonts() {
    initFontResources();
    int added = 0;
    for (const char* face : kEmbeddedFaces) {
        QFile file(QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(face)));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // A negative id means the data was rejected, so that face is not counted.
        if (QFontDatabase::addApplicationFontFromData(file.readAll()) >= 0) ++added;
    }
    return added;
}

QString firstInstalledFace(const QStringList& wanted, const QStringList& installed, const QString& fallback) {
    for (const QString& face : wanted) {
        if (installed.contains(face, Qt::CaseInsensitive)) return face;
    }
    return fallback;
}

QString interfaceFace() {
    // The installed families are queried only on this first call.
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
    f.setStyleHint(QFont::Monospace);
    return f;
}

const ShellFonts& shellFonts() {
    // Each font is built once; callers share these instances for the life of the process.
    static const ShellFonts fonts{interfaceFont(13), interfaceFont(12), monoFont(14),
                                  interfaceFont(15, QFont::Bold)};
    return fonts;
}

} // namespace vel
