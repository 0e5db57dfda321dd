/*
 * Builds the download folder's path under the system temp directory, creates that folder when it
 * is missing, and accepts it only when it is a real directory and, off Windows, owned by the
 * effective user.
 */
#include "load/temp_folder.h"

#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vel {

namespace {

bool ownedDirectory(const std::filesystem::path& dir) {
#ifdef _WIN32
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec));
#else
    struct stat st;
    // lstat does not follow a symlink, so a link at this path fails S_ISDIR.
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
#endif
}

} // namespace

std::filesystem::path downloadFolderPath() {
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / "VELDOR_dl";
}

bool ensurePrivateFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec))
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    return ownedDirectory(dir);
}

std::filesystem::path downloadFolder() {
    std::filesystem::path dir = downloadFolderPath();
    return ensurePrivateFolder(dir) ? dir : std::filesystem::path();
}

} // namespace vel
