#include "dicom/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace vel {

namespace {

constexpr size_t kMinAllowance = 1 << 20;
constexpr size_t kAllowanceFactor = 10;
// Allowances c, 4c, 16c and 64c: the last one bounds the output.
constexpr size_t kLastAllowanceFactor = 64;
constexpr int kRawWindowBits = -15;

// zlib stream that ends itself.
struct Inflater {
    z_stream z{};
    bool ready = inflateInit2(&z, kRawWindowBits) == Z_OK;
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

uInt chunk(size_t n) { return uInt(std::min<size_t>(n, std::numeric_limits<uInt>::max())); }

} // namespace

bool inflateRawWithin(std::span<const uint8_t> compressed, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    Inflater inf;
    if (!inf.ready) return false;
    out.resize(std::min(limit, std::max(compressed.size() * 2, kMinAllowance)));
    inf.z.next_in = const_cast<Bytef*>(compressed.data());
    size_t inputLeft = compressed.size();
    size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min(out.size() * 2, limit));
        }
        const uInt inChunk = chunk(inputLeft);
        const uInt outChunk = chunk(out.size() - produced);
        inf.z.avail_in = inChunk;
        inf.z.next_out = out.data() + produced;
        inf.z.avail_out = outChunk;
        const int rc = inflate(&inf.z, Z_NO_FLUSH);
        inputLeft -= inChunk - inf.z.avail_in;
        produced += outChunk - inf.z.avail_out;
        if (rc == Z_STREAM_END) {
            out.resize(produced);
            return true;
        }
        // Z_BUF_ERROR with room left means the input ended inside the stream.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && inf.z.avail_out == 0)) break;
    }
    out.clear();
    out.shrink_to_fit();
    return false;
}

bool inflateRaw(std::span<const uint8_t> compressed, std::vector<uint8_t>& out) {
    // Growing up to the last allowance accepts the same streams as retrying with ever larger buffers.
    const size_t first = std::max(compressed.size() * kAllowanceFactor, kMinAllowance);
    return inflateRawWithin(compressed, first * kLastAllowanceFactor, out);
}

} // namespace vel
