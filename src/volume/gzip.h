#pragma once
// Single-member gzip (RFC 1952) over zlib's raw deflate; the only file that includes zlib here.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vel {

// A gzip member with a fixed 10-byte header (no name, time 0, unknown system).
std::optional<std::vector<uint8_t>> gzipBytes(std::span<const uint8_t> bytes);

// The first member's content. The header's optional fields are skipped; the trailer's size sizes
// the output and a stream that does not end within it fails; the CRC is not compared.
std::optional<std::vector<uint8_t>> gunzipBytes(std::span<const uint8_t> bytes);

} // namespace vel
