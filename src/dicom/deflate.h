#pragma once
// Raw deflate (RFC 1951, no zlib header) of the deflated explicit-VR transfer syntax.

#include <cstdint>
#include <span>
#include <vector>

namespace vel {

// Inflates a complete raw deflate stream. The output may grow to 64 times the first allowance of
// max(10 × input, 1 MiB) (allowances c, 4c, 16c, 64c); false when the stream is corrupt,
// incomplete or inflates to more than that.
bool inflateRaw(std::span<const uint8_t> compressed, std::vector<uint8_t>& out);

} // namespace vel
