#pragma once
// Expanding the inputs of a load into items to parse: folders are walked, ZIP archives (and ZIPs inside
// them, one level) are extracted to memory, CBCT packages are converted to a folder of DICOM files.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct LoadItem {
    std::string name;              // UTF-8, for the log: the file path, or archive + "::" + entry name
    std::filesystem::path file;    // the file to read; empty for archive entries
    std::span<const uint8_t> data; // the entry's bytes for archive entries
    bool inMemory() const { return file.empty(); }
};

struct ExpandedInput {
    std::vector<LoadItem> items;
    std::deque<std::vector<uint8_t>> buffers; // extracted entries; items point into them
};

// Folder walks of a load take at most this many files per folder input.
inline constexpr size_t kFolderBudget = 8000;

void expandInput(const std::filesystem::path& input, ExpandedInput& out);

// The entries of an archive held in memory (and of the archives inside it), named label + "::" + entry.
void expandArchiveBytes(std::span<const uint8_t> bytes, const std::string& label, ExpandedInput& out);

// UTF-8 text of a path, for the log and for item names.
std::string pathText(const std::filesystem::path& path);

} // namespace vel
