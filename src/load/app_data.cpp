/*
 * Resolves the program's per-user data folder from environment variables in a fixed order,
 * optionally creates it, and finds the executable's folder and an installed share folder beside
 * it. Every function reports failure as an empty path, never as an error.
 */
#include "load/app_data.h"

#include <cstdlib>
#include <system_error>

namespace vel {

namespace {

// An unset variable and one set to the empty string both give an empty path, so callers only need
// to test empty().
std::filesystem::path envDir(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

} // namespace

std::filesystem::path appDataDir() {
    if (auto local = envDir("LOCALAPPDATA"); !local.empty()) return local / "VELDOR";
    // A relative XDG_DATA_HOME is skipped, and the HOME fallback is used instead.
    if (auto xdg = envDir("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) return xdg / "VELDOR";
    if (auto home = envDir("HOME"); !home.empty()) return home / ".local" / "share" / "VELDOR";
    return {};
}

std::filesystem::path ensureAppDataDir() {
    std::filesystem::path dir = appDataDir();
    if (dir.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

std::filesystem::path executableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path installedShareDir(const std::filesystem::path& executableDir) {
    if (executableDir.filename() != "bin") return {};
    const std::filesystem::path share = executableDir.parent_path() / "share" / "veldor";
    std::error_code ec;
    return std::filesystem::is_directory(share, ec) ? share : std::filesystem::path();
}

} // namespace vel
