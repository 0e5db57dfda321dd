#pragma once
// Raw deflate (RFC 1951, no zlib header): the deflated explicit-VR transfer syntax and gzip members.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vel {

// Inflates a complete raw deflate stream. The output may grow to 64 times the first allowance of
// max(10 × input, 1 MiB) (allowances c, 4c, 16c, 64c); false when the stream is corrupt,
// incomplete or inflates to more than that.
bool inflateRaw(std::span<const uint8_t> compressed, std::vector<uint8_t>& out);

// Inflates a complete raw deflate stream that must end within `limit` output bytes. The buffer grows
// with what the stream really produces, so a false size claim costs no memory; false when the
// stream is corrupt, incomplete or longer than the limit.
bool inflateRawWithin(std::span<const uint8_t> compressed, size_t limit, std::vector<uint8_t>& out);

} // namespace vel
