#pragma once
// The shared temporary folder <temp>/VELDOR_dl that package imports and link downloads write into.

#include <filesystem>

namespace vel {

// <temp>/VELDOR_dl, not created.
std::filesystem::path downloadFolderPath();

// Creates `dir` owner-only when missing; true when it is then our own real directory (not a symlink,
// not another user's), so nobody can redirect what we delete and write there.
bool ensurePrivateFolder(const std::filesystem::path& dir);

// downloadFolderPath() made ready by ensurePrivateFolder; empty when that failed.
std::filesystem::path downloadFolder();

} // namespace vel
