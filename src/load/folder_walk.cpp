/*
 * Walks a folder tree depth-first. A file is taken when its name ends in .dcm or .zip, or else
 * when its bytes hold the DICOM magic after the preamble. One FolderWalk passes through the whole
 * recursion, so its budget, deadline and found counter cover the entire tree, not a single folder.
 */
#include "load/folder_walk.h"

#include "load/text_fold.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace vel {

namespace {

constexpr size_t kPreambleSize = 128;
// The name needs a character before the four-character extension, so a file named just ".dcm" is
// opened and checked instead.
constexpr size_t kMinNamedLength = 5;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool hasDicomMagic(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.string().c_str(), "rb"));
    char magic[4];
    // Files shorter than 132 bytes fail the read and are not taken.
    return f && std::fseek(f.get(), long(kPreambleSize), SEEK_SET) == 0 &&
           std::fread(magic, 1, 4, f.get()) == 4 && std::memcmp(magic, "DICM", 4) == 0;
}

bool takenByName(const std::string& name) {
    return name.size() >= kMinNamedLength &&
           (endsWithIgnoringCase(name, ".dcm") || endsWithIgnoringCase(name, ".zip"));
}

} // namespace

uint64_t tickMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

bool collectDicomFiles(const std::filesystem::path& folder, int32_t depth, FolderWalk& walk,
                       std::vector<std::filesystem::path>& out) {
    if (depth > walk.maxDepth || walk.budget == 0) return false;
    // The deadline is checked only on entering a folder. Zeroing the budget makes every caller up
    // the recursion stop as well.
    if (walk.deadlineMs != 0 && tickMs() > walk.deadlineMs) {
        walk.budget = 0;
        return false;
    }
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    bool found = false;
    for (; !ec && it != end && walk.budget > 0; it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code typeError;
        // Linked folders are not followed: a link back up the tree would be walked again and again.
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
            // The recursive call is evaluated first, so later sub-folders are still walked after
            // an earlier one has found something.
            found = collectDicomFiles(entry.path(), depth + 1, walk, out) || found;
            continue;
        }
        if (!entry.is_regular_file(typeError)) continue;
        const std::string name = entry.path().filename().string();
        if (!takenByName(name) && !hasDicomMagic(entry.path())) continue;
        out.push_back(entry.path());
        if (walk.found) walk.found->fetch_add(1, std::memory_order_relaxed);
        --walk.budget;
        found = true;
    }
    return found;
}

} // namespace vel
