/*
 * Keeps the recent list in a text file in the app-data folder, one UTF-8 path per line. loadRecent
 * reads the whole file and splits it into lines. saveRecent writes the list back through
 * writeFileAtomically. addRecent rereads, edits and saves the list, so it works on the list as it
 * is in the file at that moment. recentEntryFor picks the path that a load records.
 */
#include "load/recent.h"

#include "dicom/atomic_file.h"
#include "load/app_data.h"
#include "load/text_fold.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace vel {

namespace {

constexpr const char* kRecentFile = "recent.txt";

// Paths pass through u8string, so the file holds UTF-8 whatever the platform's native path
// encoding is.
std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::filesystem::path fromUtf8(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// Everything before the last '\' or '/'; empty when there is none.
std::filesystem::path folderPart(const std::filesystem::path& p) {
    const std::string s = utf8(p);
    const size_t cut = s.find_last_of("\\/");
    // Both separators count on every platform; "C:\scans\a.dcm" gives "C:\scans". A path whose
    // only separator comes first, such as "/a.dcm", gives an empty path.
    return cut == std::string::npos ? std::filesystem::path() : fromUtf8(std::string_view(s).substr(0, cut));
}

} // namespace

RecentList loadRecent() {
    const std::filesystem::path dir = appDataDir();
    if (dir.empty()) return {};
    std::ifstream in(dir / kRecentFile, std::ios::binary);
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RecentList list;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (!line.empty()) list.push_back(fromUtf8(line));
        start = end + 1;
    }
    return list;
}

void saveRecent(const RecentList& list) {
    const std::filesystem::path dir = ensureAppDataDir();
    if (dir.empty()) return;
    std::string text;
    for (const auto& p : list) {
        const std::string line = utf8(p);
        // A line break inside a path would split it into two entries.
        if (line.find_first_of("\r\n") == std::string::npos) text += line + "\n";
    }
    writeFileAtomically(dir / kRecentFile, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void addRecent(const std::filesystem::path& path) {
    RecentList list = loadRecent();
    const std::string key = utf8(path);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (equalsIgnoringCase(utf8(*it), key)) {
            list.erase(it);
            break;
        }
    list.insert(list.begin(), path);
    // The new path is at the front, so trimming drops the oldest entries.
    if (list.size() > kRecentMax) list.resize(kRecentMax);
    saveRecent(list);
}

std::filesystem::path recentEntryFor(const std::vector<std::filesystem::path>& inputs) {
    if (inputs.empty()) return {};
    const std::filesystem::path& first = inputs.front();
    // With several inputs only the first one's folder is recorded, even when the others lie
    // elsewhere.
    if (inputs.size() > 1) return folderPart(first);
    std::error_code ec;
    if (std::filesystem::is_directory(first, ec)) return first;
    const std::string s = utf8(first);
    const size_t dot = s.rfind('.');
    // The extension test looks after the last dot and ignores case, so "Study.ZIP" is recorded as
    // given.
    if (dot != std::string::npos && equalsIgnoringCase(std::string_view(s).substr(dot), ".zip")) return first;
    return folderPart(first);
}

} // namespace vel
