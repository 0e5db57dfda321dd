#pragma once
// The command line and the start-up checks that come before any window exists.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct CommandLine {
    bool openMpr = false;
    bool openVr = false;
    bool selftest = false;
    std::filesystem::path selftestDir = "selftest_out";
    bool pacstest = false;
    std::vector<std::string> pacsArgs;        // host, port, AE title, log path (each optional)
    std::vector<std::filesystem::path> paths; // in command-line order
    std::string link;                         // the last http:// or https:// argument
};

// Parses the arguments after the program path, left to right. --pacstest takes up to four
// following words and ends the scan.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Whether a window system can be reached: an X or Wayland display, or a platform named in
// QT_QPA_PLATFORM.
bool displayAvailable();

// The one line printed when no display exists.
inline constexpr const char* kNoDisplayMessage =
    "VELDOR: no display found (DISPLAY and WAYLAND_DISPLAY are unset); run it on a desktop or as "
    "\"xvfb-run -a veldor [paths]\"";

// The QT_QPA_PLATFORM value to start with, given its current value, XDG_SESSION_TYPE and the desktop's
// name. On a Wayland session the other plugin stays as the fallback, so a missing Wayland plugin or an
// unreachable compositor falls back to XWayland instead of aborting; GNOME keeps Qt's preference for
// xcb. Any other explicit choice is kept; empty: Qt chooses.
std::string qtPlatformChoice(std::string_view current, std::string_view sessionType,
                             std::string_view desktop);

// The bundled demo study: `demo` beside the executable's folder, the installed copy in
// `<prefix>/share/veldor/demo`, else the build's own copy.
std::filesystem::path demoStudyFolder(const std::filesystem::path& executableDir);

// The whole program; returns the exit code.
int runVeldor(int argc, char** argv);

} // namespace vel
