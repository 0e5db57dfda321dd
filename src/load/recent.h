#pragma once
// The recent list: up to 20 opened paths, most recent first, kept in recent.txt in the app-data
// folder (UTF-8, one path per line). Failures to read or write are silent.

#include <filesystem>
#include <vector>

namespace vel {

using RecentList = std::vector<std::filesystem::path>;

inline constexpr size_t kRecentMax = 20;

// Rereads recent.txt; a missing file gives an empty list.
RecentList loadRecent();
// Replaces recent.txt with the list.
void saveRecent(const RecentList& list);
// Rereads the file, moves `path` to the front (an equal entry, ignoring case, is removed), keeps 20, saves.
void addRecent(const std::filesystem::path& path);

// What one load records: the folder of the first input when there are several; the single input itself
// when it is a directory or a .zip; else its folder. Empty when there is nothing to record.
std::filesystem::path recentEntryFor(const std::vector<std::filesystem::path>& inputs);

} // namespace vel
