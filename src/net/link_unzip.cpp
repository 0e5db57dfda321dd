// Unpacking a downloaded archive into the temporary folder.

#include "dicom/atomic_file.h"
#include "load/zip_archive.h"
#include "net/link_download.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace vel {

namespace {

constexpr size_t kMaxNameBytes = 1024;
constexpr uint64_t kProgressEvery = 16;
// Bytes one archive may unpack to: far above any study, far below a full disk from a crafted archive.
constexpr uint64_t kUnpackBudget = uint64_t(64) << 30;

// Writes the entry beside its target and renames it into place, so a file is there whole or not at all.
bool writeEntry(const ZipArchive& zip, uint64_t index, const std::filesystem::path& target, uint64_t& budget,
                std::string& error) {
    // A failure to create the folders is not reported here; it surfaces as the open failure below.
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    AtomicFile out(target);
    if (!out.isOpen()) {
        error = "fopen";
        return false;
    }
    // The same budget variable is passed by reference for every entry of the archive, so the limit
    // covers the whole archive; any false from extractTo is logged under the "heap" label.
    const bool extracted = zip.extractTo(
        index, [&](std::span<const uint8_t> piece) { return out.write(piece); }, budget);
    if (!extracted) {
        error = "heap";
        return false;
    }
    if (!out.commit()) {
        error = "fopen";
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path safeEntryPath(std::string_view name) {
    // A leading "/" or "\" makes the name absolute, so it is refused.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return {};
    // A second character of ":" marks a drive letter, as in "C:x" or "C:\x".
    if (name.size() >= 2 && name[1] == ':') return {};
    std::filesystem::path relative;
    size_t start = 0;
    // The "<=" lets the text after the last separator be taken as a part; "a\..\b" yields empty,
    // "./a//b/" yields "a/b".
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return {};
        // Empty parts from doubled or trailing separators and "." parts are dropped, so a name
        // made only of these, such as "./", yields an empty path that the caller counts as unsafe.
        if (!part.empty() && part != ".")
            relative /= std::filesystem::path(std::u8string(part.begin(), part.end()));
        start = end + 1;
    }
    return relative;
}

bool unzipToFolder(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                   const LinkProgress& progress) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(archivePath, ec)) {
        appendDownloadLog("\r\nextract: no zip file");
        return false;
    }
    std::unique_ptr<ZipArchive> zip = ZipArchive::openFile(archivePath);
    if (!zip) {
        appendDownloadLog("\r\nextract: init_cfile failed");
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    const uint64_t n = zip->entryCount();
    // written and failed count file entries only; sum drives the percentage; budget is the one
    // allowance shared by every entry.
    uint64_t written = 0, failed = 0, sum = 0, budget = kUnpackBudget;
    bool stopped = false;
    for (uint64_t i = 0; i < n; ++i) {
        if (cancelRequested().load()) {
            stopped = true;
            break;
        }
        // sum grows before any skip, so directories and unreadable entries still move the bar;
        // after i+1 entries the percentage is 100*(i+1)/n, e.g. 16 of 40 entries gives 40.
        sum += 100;
        ZipEntry entry;
        // Directory entries and entries whose stat fails are neither written nor counted failed;
        // folders come from create_directories in writeEntry.
        if (!zip->stat(i, entry) || entry.directory) continue;
        const std::filesystem::path relative =
            entry.name.size() <= kMaxNameBytes ? safeEntryPath(entry.name) : std::filesystem::path();
        std::string error;
        if (relative.empty()) {
            appendDownloadLog("\r\nextract: unsafe name #" + std::to_string(i) + " (" +
                              entry.name.substr(0, kMaxNameBytes) + ")");
            ++failed;
        } else if (!writeEntry(*zip, i, folder / relative, budget, error)) {
            if (error == "heap")
                appendDownloadLog("\r\nextract: heap failed #" + std::to_string(i) + " (" + zip->errorText() +
                                  ")");
            else
                appendDownloadLog("\r\nextract: fopen failed: " + (folder / relative).string());
            ++failed;
        } else {
            ++written;
        }
        // Progress is reported every kProgressEvery entries and once for the last one.
        if (progress && ((i + 1) % kProgressEvery == 0 || i + 1 == n)) progress(int(sum / n), kPhaseUnpack);
    }
    char line[96];
    std::snprintf(line, sizeof line, "\r\nextract: cnt=%llu written=%llu failed=%llu", (unsigned long long)n,
                  (unsigned long long)written, (unsigned long long)failed);
    appendDownloadLog(line);
    // The cancel flag is read again because it may be set after the last entry; an archive of only
    // directories gives written 0 with n above 0, hence false.
    return !stopped && !cancelRequested().load() && (written > 0 || n == 0);
}

void removeTree(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace vel
