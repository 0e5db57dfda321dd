#pragma once
// The developer log, veldor.log: one timestamped UTF-8 line per message, from any thread. Opened once
// at start-up; rotated to veldor.log.old when it has grown past 2 MiB.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace vel {

// Opens the log in firstLogFolder(), or in the application-data folder when that fails.
// Later calls do nothing while a log is open. Failures are silent: logging then stays off.
void openLog();

// As openLog, with `firstChoice` instead (empty: the application-data folder only).
void openLogAt(const std::filesystem::path& firstChoice);

// Where the log is tried first: the executable's folder in a build tree, none when the program is
// installed (see installedShareDir), so the log goes to the application-data folder.
std::filesystem::path firstLogFolder(const std::filesystem::path& executableDir);

// Writes one line: "YYYY-MM-DD hh:mm:ss.mmm " + the message (cut to 1023 UTF-16 code units) + "\n".
// Does nothing while no log is open.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The open log's path; empty when no log is open.
std::filesystem::path logPath();

// Closes the log (at shutdown, and between tests); a later openLog opens it again.
void closeLog();

// Moves a log above 2 MiB to path + ".old"; false only when that rename failed.
bool rotateLog(const std::filesystem::path& path);

// The first `maxUnits` UTF-16 code units of UTF-8 text, never splitting a character.
std::string_view cutToUtf16Units(std::string_view text, size_t maxUnits);

} // namespace vel
