// veldor-cli render [--mode M] [--preset N] [--view 0..5] [--size WxH] PATH... OUT.png: loads the
// paths, builds the VR volume of the series the viewer would show and renders one frame with the
// GLSL ray caster in an offscreen context, or with the CPU twin where OpenGL 3.3 is missing.
// --viz PACKAGE.zip draws a CFD package over the volume from the package's view, with its legend;
// --colour tke shows the turbulence colours instead of the speed.

#include "commands.h"
#include "json_writer.h"

#include "dicom/series_assembly.h"
#include "load/load_files.h"
#include "ui/export_image.h"
#include "volume/cfd_render.h"
#include "volume/ui/cfd_legend.h"
#include "volume/ui/vr_renderer.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cli {

namespace {

// Printed to stderr whenever parseArgs rejects the arguments, after which runRender exits with 2.
constexpr const char* kRenderUsage =
    "usage: veldor-cli render [--mode composite|mip|minip|invmip|xray|iso] [--preset 0..13] [--view 0..5]\n"
    "                         [--size WxH] [--viz PACKAGE.zip [--colour speed|tke]] PATH... OUT.png\n";

// Maps each --mode name to the render preset index it selects; the six names are the ones
// kRenderUsage lists.
struct ModePreset {
    const char* name;
    int preset;
};
constexpr ModePreset kModes[] = {{"composite", 3}, {"mip", 8},   {"invmip", 9},
                                 {"minip", 10},    {"xray", 11}, {"iso", 12}};

// Parsed options, holding the defaults when an option is absent: preset 3 (the one --mode
// composite also picks), view 0 and a 1100x600 frame. viz stays empty unless --viz is given, and
// runRender tests that emptiness.
struct RenderArgs {
    int preset = 3;
    int view = 0;
    int width = 1100, height = 600;
    std::vector<std::filesystem::path> paths;
    std::filesystem::path out;
    std::filesystem::path viz;
    bool turbulence = false;
};

// Accepts only a whole base-10 integer within [lo, hi]. An empty string, trailing characters such
// as "5x" or an out-of-range value return false and leave out unchanged.
bool parseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Options are read as key/value pairs while the current argument starts with "--" and a value
// follows it. The first other argument ends the options, and what remains is the input paths plus
// the output file. For example {"--view","2","a.dcm","out.png"} stops at i = 2, giving paths
// {a.dcm} and out out.png.
bool parseArgs(int argc, char** argv, RenderArgs& a) {
    int i = 0;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const char* key = argv[i];
        const char* value = argv[i + 1];
        // Both --mode and --preset just assign a.preset, so whichever comes later on the command
        // line wins.
        if (!std::strcmp(key, "--mode")) {
            const ModePreset* found = nullptr;
            for (const ModePreset& m : kModes)
                if (!std::strcmp(value, m.name)) found = &m;
            if (!found) return false;
            a.preset = found->preset;
        } else if (!std::strcmp(key, "--preset")) {
            if (!parseInt(value, 0, vel::kRenderPresetCount - 1, a.preset)) return false;
        } else if (!std::strcmp(key, "--view")) {
            if (!parseInt(value, 0, vel::kStandardViewCount - 1, a.view)) return false;
        } else if (!std::strcmp(key, "--size")) {
            // Both numbers must be read and each must lie in 1..8192, so "800x600" gives 800 by
            // 600 while "800" alone is rejected.
            if (std::sscanf(value, "%dx%d", &a.width, &a.height) != 2 || a.width < 1 || a.height < 1 ||
                a.width > 8192 || a.height > 8192)
                return false;
        } else if (!std::strcmp(key, "--viz")) {
            a.viz = value;
        } else if (!std::strcmp(key, "--colour")) {
            // Any value other than speed or tke is an error; only tke turns the turbulence
            // colouring on.
            if (std::strcmp(value, "speed") && std::strcmp(value, "tke")) return false;
            a.turbulence = !std::strcmp(value, "tke");
        } else {
            // An unknown option rejects the whole command line rather than being skipped.
            return false;
        }
    }
    // At least two arguments must remain: one input path and the output path, which is always the
    // last.
    if (argc - i < 2) return false;
    a.paths.assign(argv + i, argv + argc - 1);
    a.out = argv[argc - 1];
    return true;
}

} // namespace

int runRender(int argc, char** argv) {
    RenderArgs a;
    if (!parseArgs(argc, argv, a)) {
        std::fprintf(stderr, "%s", kRenderUsage);
        return 2;
    }
    // Without a display the offscreen platform still renders, on the CPU when it has no OpenGL.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform is picked when app is constructed, so QT_QPA_PLATFORM must be set before this
    // point. QGuiApplication keeps a reference to argc and to the argv array, so both are locals
    // that outlive app. The fixed one-element argv keeps Qt from seeing the subcommand's own
    // options.
    int qtArgc = 1;
    char name[] = "veldor-cli";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    vel::SeriesList series = cli::loadQuietly(a.paths);
    // A negative index means the paths held no usable series.
    const int32_t chosen = vel::largestSeries(series);
    if (chosen < 0) {
        std::fprintf(stderr, "no DICOM images found\n");
        return 1;
    }
    vel::VrVolume vol;
    std::string message;
    if (!vel::buildVrVolume(vol, series[size_t(chosen)], message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    vel::VrSettings settings;
    vel::selectPreset(settings.render, a.preset);
    // The transfer function is built from the palette of the same preset just applied to
    // settings.render.
    const vel::VrTransfer transfer = vel::makeTransfer(vel::paletteForPreset(settings.render, a.preset));
    const vel::VrSlice slice;
    vel::VrCamera camera;
    vel::selectStandardView(camera, a.view);
    // The distance is fitted to vol.half and the frame's aspect ratio, for example 1100/600 ≈ 1.83
    // at the default size.
    camera.distance = vel::fitDistance(camera, vol.half, float(a.width) / float(a.height));
    vel::CfdPackage package;
    if (!a.viz.empty()) {
        std::string error;
        if (!vel::loadCfdPackage(a.viz, package, error)) {
            std::fprintf(stderr, "viz-пакет: %s\n", error.c_str());
            return 1;
        }
        // This is applied after the standard view and the fitted distance, so whatever it sets on
        // the camera takes precedence over them.
        vel::setCfdCamera(camera);
    }
    // Built even when no package was loaded. It is declared before renderer, so it is still alive
    // for as long as the renderer can hold its address from setCfd.
    const vel::CfdDrawData cfd = vel::buildCfdDrawData(package);
    vel::VrRenderer renderer({vol, transfer, slice}, true);
    renderer.volumeChanged();
    // The CFD data and the turbulence switch are passed on only when a package actually loaded.
    if (package.loaded) {
        renderer.setCfd(&cfd);
        renderer.setCfdTurbulence(a.turbulence);
    }
    QImage frame =
        renderer.render(vel::makeRenderConstants(settings, camera, vol, transfer, slice, a.width, a.height),
                        a.width, a.height);
    if (package.loaded) {
        // The painter lives only inside this block, so painting on frame has ended before the
        // image is written below.
        QPainter painter(&frame);
        vel::drawCfdLegend(painter, package, a.turbulence, frame.rect());
    }
    std::string error;
    if (!vel::writeImageFile(frame, a.out, vel::ExportFormat::png, error)) {
        std::fprintf(stderr, "PNG not written: %s\n", error.c_str());
        return 1;
    }
    // On success one JSON line goes to stdout. The renderer key reports whether the GL path or the
    // CPU path produced the frame, and vizSlices appears only with a package.
    JsonObject o;
    o.add("series", series[size_t(chosen)].name)
        .add("images", uint64_t(series[size_t(chosen)].images.size()));
    o.addRaw("grid", "[" + std::to_string(vol.sizeX) + "," + std::to_string(vol.sizeY) + "," +
                         std::to_string(vol.sizeZ) + "]");
    o.add("preset", vel::presetName(settings.render.preset))
        .add("renderer", renderer.usesGl() ? "opengl" : "cpu");
    if (package.loaded) o.add("vizSlices", uint64_t(package.slices.size()));
    o.add("path", a.out.string());
    std::printf("%s\n", o.str().c_str());
    return 0;
}

} // namespace cli
