#pragma once
// Writing a file completely or not at all: a temporary file in the target folder, renamed over the target.

#include <cstdint>
#include <filesystem>
#include <span>

namespace vel {

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace vel
