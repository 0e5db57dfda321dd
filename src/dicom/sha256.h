#pragma once
// SHA-256 (FIPS 180-4) of a byte buffer, for fingerprints of decoded pixels.

#include <cstdint>
#include <span>
#include <string>

namespace vel {

// Lower-case hexadecimal digest of `bytes`.
std::string sha256Hex(std::span<const uint8_t> bytes);

} // namespace vel
