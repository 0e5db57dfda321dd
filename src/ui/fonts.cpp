/*
 * Registers the font files bundled as Qt resources with the application's font database, and
 * builds the shell's four shared fonts. shellFonts builds its fonts on the first call and returns
 * the same object on every later call.
 */
#include "ui/fonts.h"

#include <QFile>
#include <QFontDatabase>

// Resources compiled into a static library stay out of the link unless something names them.
static void initFontResources() { Q_INIT_RESOURCE(veldor_fonts); }

namespace vel {
namespace {

const char* const kEmbeddedFaces[] = {"IBMPlexMono-400", "IBMPlexMono-500", "IBMPlexMono-600",
                                      "IBMPlexSans-400", "IBMPlexSans-500", "IBMPlexSans-600",
                                      "IBMPlexSans-700"};

} // namespace

int loadEmbeddedFonts() {
    // Called first so that the resource paths below exist even when this code is linked from a
    // static library.
    initFontResources();
    int added = 0;
    for (const char* face : kEmbeddedFaces) {
        // Example: "IBMPlexSans-700" is read from ":/fonts/IBMPlexSans-700.ttf" in the resources.
        QFile file(QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(face)));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // A negative id means Qt rejected the data; only accepted faces count toward the result.
        if (QFontDatabase::addApplicationFontFromData(file.readAll()) >= 0) ++added;
    }
    return added;
}

const ShellFonts& shellFonts() {
    static const ShellFonts fonts{interfaceFont(13), interfaceFont(12), monoFont(14),
                                  interfaceFont(15, QFont::Bold)};
    return fonts;
}

} // namespace vel
