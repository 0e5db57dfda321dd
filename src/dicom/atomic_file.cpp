/*
 * Writes a file so that the target either keeps its old content or receives all of the new bytes.
 * The constructor creates a fresh temporary file beside the target and write appends to it. commit
 * then flushes and closes the file and renames it over the target. The first failure at any step
 * is recorded, makes every later step report false, and leads to the temporary file being removed.
 * If the object is destroyed without a commit, it discards the temporary file.
 */
#include "dicom/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

namespace vel {
namespace {

// A process-wide counter that is combined with the clock reading, so that temporary names created
// in the same clock tick, even from different threads, still differ.
std::atomic<unsigned> tempCounter{0};

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, bool ownerOnly) : target_(std::move(target)) {
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    // At most 16 names are tried. The "x" mode makes fopen fail when the file already exists, and
    // only that EEXIST case leads to another try; any other error stops the loop at once.
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        std::string name = ".";
        name += target_.filename().string();
        name += ".tmp";
        name += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        name += '-';
        name += std::to_string(tempCounter++);
        temp_ = folder / name;
        file_ = std::fopen(temp_.c_str(), "wbx"); // never reuse a file that already exists
        if (!file_ && errno != EEXIST) break;
    }
    // errno still holds the error of the last fopen that failed.
    if (!file_) fail(errno);
    // The permissions are narrowed right after the file is created and before any byte is written.
    // A failure here marks the object as failed but leaves the file open, and the destructor later
    // removes it.
    if (file_ && ownerOnly) {
        std::error_code ec;
        std::filesystem::permissions(temp_,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, ec);
        if (ec) fail(ec.value());
    }
}

void AtomicFile::fail(int code) {
    failed_ = true;
    // Only the first error code is kept. A code of 0 is recorded as EIO, so error() is nonzero
    // whenever the object has failed.
    if (error_ == 0) error_ = code != 0 ? code : EIO;
}

// After a successful or failed commit, file_ is null and nothing is left to clean up. Before a
// commit, the file is closed and the temporary file is deleted.
AtomicFile::~AtomicFile() {
    if (!file_) return;
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

bool AtomicFile::write(std::span<const uint8_t> bytes) {
    if (!file_ || failed_) return false;
    // An empty span writes nothing and succeeds, unless an earlier step has already failed.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno);
    return !failed_;
}

bool AtomicFile::commit() {
    if (!file_) return false;
    // The flush is skipped after an earlier failure, but fclose always runs so that the handle is
    // released.
    if (!failed_ && std::fflush(file_) != 0) fail(errno);
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
    std::error_code ec;
    // The rename happens only when every earlier step succeeded, and it replaces any existing
    // target.
    if (!failed_) std::filesystem::rename(temp_, target_, ec);
    if (ec) fail(ec.value());
    if (failed_) {
        std::filesystem::remove(temp_, ec);
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         bool ownerOnly) {
    AtomicFile file(target, ownerOnly);
    // If write fails, commit is never called, and the destructor removes the temporary file.
    return file.write(bytes) && file.commit();
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view text, bool ownerOnly) {
    return writeFileAtomically(target, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                               ownerOnly);
}

} // namespace vel
