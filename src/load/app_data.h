#pragma once
// The per-user folder of the program's own files (settings, recent list, key bindings, PACS objects).

#include <filesystem>

namespace vel {

// $LOCALAPPDATA/VELDOR when that variable is set and not empty, else the XDG data home
// ($XDG_DATA_HOME, or ~/.local/share) + /VELDOR. Empty when neither can be told. Not created here.
std::filesystem::path appDataDir();

// appDataDir(), created when missing; empty when it cannot be created.
std::filesystem::path ensureAppDataDir();

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path executableDir();

// The installed program's read-only files, `<prefix>/share/veldor` for an executable in `<prefix>/bin`;
// empty when that folder does not exist (a run from the build tree).
std::filesystem::path installedShareDir(const std::filesystem::path& executableDir);

} // namespace vel
