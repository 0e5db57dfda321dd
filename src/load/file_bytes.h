#pragma once
// Reading a whole file into memory, with the outcome the log tells apart.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vel {

enum class FileRead { Ok, CannotOpen, Short, TooLarge };

// Reads the whole file. `size` is the size the file claimed and `got` the bytes actually read.
FileRead readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, uint64_t& size,
                       uint64_t& got);

} // namespace vel
