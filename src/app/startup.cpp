/*
 * Runs the whole program, from the arguments to the end of the event loop, in a fixed order.
 * --pacstest is handled before any display check. The platform plugin and the OpenGL format are
 * settled before the QApplication exists. Language and theme follow, then the log, the fonts, and
 * an OpenGL probe that decides between GPU and CPU drawing. The window loads the paths (or the
 * demo study), may open MPR or 3D, and queues the self-test. After the loop ends, pending
 * deletions are flushed while the state still lives.
 */
#include "app/startup.h"

#include "app/commands.h"
#include "app/key_bindings.h"
#include "app/main_window.h"
#include "app/selftest.h"
#include "app/settings.h"
#include "load/app_data.h"
#include "load/log.h"
#include "net/pacs_test.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "view/viewport.h"

#include <QApplication>
#include <QSurfaceFormat>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vel {

namespace {

// The four words are host, port, AE title and log path.
constexpr size_t kPacsArgCount = 4;

// rfind starting at position 0 can only match at the start, so this tests a prefix without
// scanning the string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A variable that is set but empty counts as unset.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The display pipeline asks for OpenGL 3.3 core; the viewport's widget shares this default.
void requestOpenGl33() {
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    // Asks the driver not to wait for vertical sync on buffer swaps.
    fmt.setSwapInterval(0);
    // Qt applies a default format only to contexts created after it is set, hence the call before
    // the QApplication and the window.
    QSurfaceFormat::setDefaultFormat(fmt);
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--mpr") {
            cl.openMpr = true;
        } else if (a == "--vr") {
            cl.openVr = true;
        } else if (a == "--selftest") {
            cl.selftest = true;
            // A next word not starting with "-" is the output folder. "--selftest out" sets "out".
            // "--selftest --vr" keeps the default and --vr is parsed on the next pass.
            if (i + 1 < args.size() && !startsWith(args[i + 1], "-")) cl.selftestDir = args[++i];
        } else if (a == "--pacstest") {
            cl.pacstest = true;
            for (size_t j = i + 1; j < args.size() && cl.pacsArgs.size() < kPacsArgCount; ++j)
                cl.pacsArgs.push_back(args[j]);
            // Returning ends the scan, so words after the PACS arguments are neither options nor
            // paths.
            return cl;
        } else if (startsWith(a, "http://") || startsWith(a, "https://")) {
            // A later link replaces an earlier one.
            cl.link = a;
        } else {
            // Any other word, unknown options included, becomes a path.
            cl.paths.emplace_back(a);
        }
    }
    return cl;
}

bool displayAvailable() {
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("QT_QPA_PLATFORM");
}

std::string qtPlatformChoice(std::string_view current, std::string_view sessionType,
                             std::string_view desktop) {
    // An explicit "wayland" gains xcb as a fallback plugin.
    if (current == "wayland") return "wayland;xcb";
    if (!current.empty()) return std::string(current);
    // On a non-Wayland session, empty means QT_QPA_PLATFORM is left untouched.
    if (sessionType != "wayland") return {};
    std::string lower(desktop);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // For example, "ubuntu:GNOME" lowercases to "ubuntu:gnome" and gives "xcb;wayland", while
    // "KDE:plasma" gives "wayland;xcb".
    return lower.find("gnome") != std::string::npos ? "xcb;wayland" : "wayland;xcb";
}

std::filesystem::path demoStudyFolder(const std::filesystem::path& executableDir) {
    std::error_code ec;
    // parent_path steps out of the executable's folder. For example, /opt/veldor/bin gives
    // /opt/veldor/demo.
    std::filesystem::path beside = executableDir.parent_path() / "demo";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    if (auto share = installedShareDir(executableDir); !share.empty()) {
        if (std::filesystem::is_directory(share / "demo", ec)) return share / "demo";
    }
#ifdef VELDOR_DEMO_DIR
    if (std::filesystem::is_directory(VELDOR_DEMO_DIR, ec)) return VELDOR_DEMO_DIR;
#endif
    return {};
}

int runVeldor(int argc, char** argv) {
    // std::min(argc, 1) skips the program path, and with argc 0 it yields an empty list.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    CommandLine cl = parseCommandLine(args);
    // The PACS test runs and returns before the display check, so it works without a window
    // system.
    if (cl.pacstest) return pacs::pacsTest(cl.pacsArgs);
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return 1;
    }
    // Unset and empty variables both read as "".
    const auto env = [](const char* name) { return std::string(envSet(name) ? std::getenv(name) : ""); };
    const std::string platform =
        qtPlatformChoice(env("QT_QPA_PLATFORM"), env("XDG_SESSION_TYPE"),
                         env("XDG_CURRENT_DESKTOP") + ":" + env("XDG_SESSION_DESKTOP"));
    // The last argument 1 overwrites any existing value; an empty choice leaves the variable as it
    // was.
    if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    requestOpenGl33();
    QApplication app(argc, argv);
    loadLanguageSetting();
    // Parses the theme like loadThemeSetting does.
    applyTheme(themeForSetting(readUiSetting("theme"), desktopIsLight()));

    openLog();
    logf("--- сессия: pid %u, сборка %s %s ---", unsigned(getpid()), __DATE__, __TIME__);
    loadEmbeddedFonts();

    std::string glError;
    bool useGl = probeOpenGl(glError);
    if (!useGl)
        logf("initDisplay: OpenGL 3.3 недоступен (%s), изображение рисует процессор", glError.c_str());
    AppState state;
    MainWindow window(state, useGl);
    loadKeyBindings();
    window.show();
    window.raise();
    window.activateWindow();

    std::filesystem::path exeDir = QCoreApplication::applicationDirPath().toStdString();
    std::vector<std::filesystem::path> paths = cl.paths;
    // The demo study loads only when neither paths nor a link were given.
    if (paths.empty() && cl.link.empty()) {
        std::filesystem::path demo = demoStudyFolder(exeDir);
        if (!demo.empty()) paths.push_back(demo);
    }
    // In self-test mode the paths are not loaded here; they go to runSelfTest instead.
    if (!cl.selftest) window.loadPaths(paths);
    if (!cl.link.empty()) window.loadLink(cl.link);
    const bool shown =
        paneSeriesIndex(state.viewer.view, state.viewer.series, state.viewer.view.activePane) >= 0;
    if (cl.openMpr && shown) runCommand(window.dispatcher(), cmd::kMprWindow);
    if (cl.openVr && shown) runCommand(window.dispatcher(), cmd::kVr);

    if (cl.selftest) {
        // A queued call rather than a timer: the scenarios wait on the window's own timers, which do
        // not fire inside another timer's handler.
        QMetaObject::invokeMethod(
            &window,
            [&] {
                int failed = runSelfTest(window, paths, cl.selftestDir);
                // Any failure ends the loop with kSelfTestFailedExit, otherwise with 0.
                QCoreApplication::exit(failed > 0 ? kSelfTestFailedExit : 0);
            },
            Qt::QueuedConnection);
    }
    const int code = app.exec();
    // The windows that closed with the main window were only marked for deletion; they go now, while
    // the state they show still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

} // namespace vel
