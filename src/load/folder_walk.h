#pragma once
// The folder walk shared by loadFiles and the disc scan: collects the files that look like DICOM.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vel {

// Limits and counters of one walk.
struct FolderWalk {
    int32_t maxDepth = 16;
    size_t budget = 8000;                   // files that may still be taken; 0 ends the whole walk
    uint64_t deadlineMs = 0;                // tickMs() value after which the walk stops; 0 = none
    std::atomic<uint32_t>* found = nullptr; // incremented per file taken (the disc scan's counter)
};

// Milliseconds of a monotonic clock.
uint64_t tickMs();

// Appends to `out` the files under `folder` (sub-folders to maxDepth) that end in .dcm or .zip (any
// case, taken unopened) or carry "DICM" at offset 128, in enumeration order. The budget is decremented
// per file; when it reaches 0, or the deadline passes as a folder is entered (the budget is then set to 0),
// the walk ends. True when anything was taken.
bool collectDicomFiles(const std::filesystem::path& folder, int32_t depth, FolderWalk& walk,
                       std::vector<std::filesystem::path>& out);

} // namespace vel
