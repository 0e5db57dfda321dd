/*
 * Keeps one process-wide append-only log file behind a mutex. openLog or openLogAt opens it once,
 * first rotating an oversized file to a .old copy. logf formats each message, cuts it to 1023
 * UTF-16 units and writes it with a millisecond local timestamp, and closeLog ends the file.
 * Messages logged before opening or after closing are dropped.
 */
#include "load/log.h"

#include "load/app_data.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>

namespace vel {

namespace {

constexpr const char* kLogName = "veldor.log";
constexpr const char* kOldSuffix = ".old";
// A log larger than this is moved to veldor.log.old when the log is opened.
constexpr uintmax_t kRotateAbove = 2097152; // 2 MiB
constexpr size_t kMaxMessageUnits = 1023;
// Room for 1023 UTF-16 units of UTF-8 (at most 3 bytes per unit).
constexpr size_t kFormatBuffer = 4096;

struct LogState {
    std::mutex lock;
    std::FILE* stream = nullptr;
    std::filesystem::path path;
};

LogState& state() {
    static LogState s;
    return s;
}

bool openStream(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    state().stream = f;
    state().path = path;
    return true;
}

// Length of the UTF-8 sequence led by `c` (1 for a stray byte, which counts as one unit).
size_t sequenceLength(uint8_t c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

} // namespace

// Counts UTF-16 units from UTF-8 lead bytes and stops before the sequence that would exceed
// maxUnits. Example: "aé😀" with 3 units keeps "aé", since the emoji needs 2 more. A truncated
// sequence at the end counts only its remaining bytes.
std::string_view cutToUtf16Units(std::string_view text, size_t maxUnits) {
    size_t units = 0, i = 0;
    while (i < text.size()) {
        const size_t n = std::min(sequenceLength(uint8_t(text[i])), text.size() - i);
        const size_t cost = n == 4 ? 2 : 1; // outside the BMP a character is a surrogate pair
        if (units + cost > maxUnits) break;
        units += cost;
        i += n;
    }
    return text.substr(0, i);
}

// Returns true when there is nothing to rotate. Otherwise any older .old file is removed first,
// and the result reflects only the rename.
bool rotateLog(const std::filesystem::path& path) {
    std::error_code ec;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;
    std::fclose(f);
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size <= kRotateAbove) return true;
    std::filesystem::path old = path;
    old += kOldSuffix;
    std::filesystem::remove(old, ec);
    std::filesystem::rename(path, old, ec);
    return !ec;
}

void openLogAt(const std::filesystem::path& firstChoice) {
    std::lock_guard guard(state().lock);
    // A second call leaves the open log as it is.
    if (state().stream) return;
    if (!firstChoice.empty()) {
        const std::filesystem::path path = firstChoice / kLogName;
        // The first choice is used only when rotating and opening there both work. Otherwise the
        // app-data folder is tried, where a failed rotation is ignored.
        if (rotateLog(path) && openStream(path)) return;
    }
    const std::filesystem::path folder = ensureAppDataDir();
    if (folder.empty()) return;
    const std::filesystem::path path = folder / kLogName;
    rotateLog(path);
    openStream(path);
}

std::filesystem::path firstLogFolder(const std::filesystem::path& executableDir) {
    // An installed program never writes beside its executable, even when run as root.
    return installedShareDir(executableDir).empty() ? executableDir : std::filesystem::path();
}

void openLog() { openLogAt(firstLogFolder(executableDir())); }

void logf(const char* format, ...) {
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the untruncated length, so a longer message is cut to the 4095 bytes the
    // buffer holds. Formatting happens before the lock is taken.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    const std::string_view message =
        cutToUtf16Units(std::string_view(buffer, std::min(size_t(n), sizeof buffer - 1)), kMaxMessageUnits);

    std::lock_guard guard(state().lock);
    std::FILE* f = state().stream;
    if (!f) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::fprintf(f, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", unsigned(local.tm_year + 1900),
                 unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour),
                 unsigned(local.tm_min), unsigned(local.tm_sec), unsigned(millis));
    std::fwrite(message.data(), 1, message.size(), f);
    std::fputc('\n', f);
    // Flushed after every line, so each line reaches the file at once.
    std::fflush(f);
}

std::filesystem::path logPath() {
    std::lock_guard guard(state().lock);
    return state().path;
}

void closeLog() {
    std::lock_guard guard(state().lock);
    if (state().stream) std::fclose(state().stream);
    state().stream = nullptr;
    // Clearing the path makes logPath return empty again.
    state().path.clear();
}

} // namespace vel
