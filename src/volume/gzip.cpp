#include "volume/gzip.h"

#include "dicom/byte_order.h"
#include "dicom/deflate.h"

#include <algorithm>
#include <zlib.h>

namespace vel {
namespace {

constexpr uint8_t kHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0xFF};
constexpr size_t kMinMember = 18; // header and trailer
constexpr uint8_t kFlagHcrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;
constexpr int kRawDeflate = -15;
constexpr size_t kMinGuess = 1u << 20;
constexpr int kInflateAttempts = 4;
// Deflate cannot expand data by more than about 1032:1; a trailer claiming more is not believed.
constexpr uint64_t kMaxRatio = 1032;

// Offset of the deflate data after the header's optional fields; 0 when they overrun the input.
size_t deflateStart(std::span<const uint8_t> in) {
    const uint8_t flags = in[3];
    size_t pos = 10;
    if (flags & kFlagExtra) {
        if (pos + 2 > in.size()) return 0;
        pos += 2 + size_t(getU16le(in.data() + pos));
    }
    for (uint8_t flag : {kFlagName, kFlagComment}) {
        if (!(flags & flag)) continue;
        while (pos < in.size() && in[pos] != 0) ++pos;
        ++pos;
    }
    if (flags & kFlagHcrc) pos += 2;
    return pos < in.size() ? pos : 0;
}

std::optional<std::vector<uint8_t>> inflateWithin(std::span<const uint8_t> stream, size_t limit) {
    std::vector<uint8_t> out;
    if (!inflateRawWithin(stream, limit, out)) return std::nullopt;
    return out;
}

} // namespace

std::optional<std::vector<uint8_t>> gzipBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() > UINT32_MAX) return std::nullopt; // one zlib call and a 32-bit trailer
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflate, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out(kHeader, kHeader + sizeof kHeader);
    const size_t bound = deflateBound(&zs, uLong(bytes.size()));
    out.resize(sizeof kHeader + bound);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = uInt(bytes.size());
    zs.next_out = out.data() + sizeof kHeader;
    zs.avail_out = uInt(bound);
    const int rc = deflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(sizeof kHeader + produced);
    putU32le(out, uint32_t(crc32(0L, bytes.data(), uInt(bytes.size()))));
    putU32le(out, uint32_t(bytes.size()));
    return out;
}

std::optional<std::vector<uint8_t>> gunzipBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < kMinMember || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 0x08)
        return std::nullopt;
    const size_t start = deflateStart(bytes);
    if (start == 0) return std::nullopt;
    const uint64_t expected = getU32le(bytes.data() + bytes.size() - 4);
    const std::span<const uint8_t> stream = bytes.subspan(start);
    if (expected != 0) {
        if (expected > kMaxRatio * stream.size() + 1024) return std::nullopt;
        return inflateWithin(stream, size_t(expected) + 16);
    }
    // Without a size the buffer was guessed and enlarged four times over at most three times;
    // a growing buffer with the last guess as its limit accepts exactly the same streams.
    size_t limit = std::max(kMinGuess, 10 * bytes.size());
    for (int attempt = 1; attempt < kInflateAttempts; ++attempt) limit *= 4;
    return inflateWithin(stream, limit);
}

} // namespace vel
