#pragma once
// Reading a file whole into memory, as the readers parse it in place.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vel {

// False when the file cannot be opened, is empty, cannot be held in memory or reads short. `bytes`
// keeps its capacity, so a buffer passed for file after file is allocated only when a file is larger.
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

} // namespace vel
