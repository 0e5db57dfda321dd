#include "dicom/codecs/rle_decoder.h"

#include "dicom/byte_order.h"

#include <algorithm>

namespace vel {

namespace {

constexpr size_t kHeaderBytes = 64;
constexpr uint32_t kMaxSegments = 15;

// Unpacks one PackBits segment into `plane` (exactly plane.size() bytes); bytes the segment holds
// beyond that are padding some encoders add. False when the segment ends early.
bool unpackSegment(std::span<const uint8_t> seg, std::span<uint8_t> plane) {
    size_t in = 0, out = 0;
    while (out < plane.size() && in < seg.size()) {
        const int8_t n = int8_t(seg[in++]);
        if (n >= 0) {
            const size_t count = size_t(n) + 1;
            if (in + count > seg.size()) return false;
            const size_t take = std::min(count, plane.size() - out);
            std::copy_n(seg.begin() + in, take, plane.begin() + out);
            in += count;
            out += take;
        } else if (n != -128) {
            if (in >= seg.size()) return false;
            const size_t take = std::min(size_t(1 - n), plane.size() - out);
            std::fill_n(plane.begin() + out, take, seg[in++]);
            out += take;
        }
    }
    return out == plane.size();
}

} // namespace

bool decodeRle(std::span<const uint8_t> stream, const FrameLayout& layout, DecodedFrame& out) {
    const uint32_t bytesPerSample = layout.bitsAllocated / 8u;
    if (layout.width == 0 || layout.height == 0 || layout.samples < 1 || layout.samples > 3) return false;
    if (layout.bitsAllocated != 8 && layout.bitsAllocated != 16 && layout.bitsAllocated != 32) return false;
    if (stream.size() < kHeaderBytes) return false;
    const uint32_t segments = getU32le(stream.data());
    if (segments != layout.samples * bytesPerSample || segments > kMaxSegments) return false;

    const size_t pixels = size_t(layout.width) * layout.height;
    // A PackBits byte pair yields at most 128 bytes, so a plane can never exceed 64 x the stream.
    if (pixels > stream.size() * 64) return false;
    std::vector<uint8_t> plane(pixels);
    std::vector<uint8_t> data(pixels * segments);
    for (uint32_t s = 0; s < segments; ++s) {
        const uint32_t begin = getU32le(stream.data() + 4 + 4 * s);
        const uint32_t end = s + 1 < segments ? getU32le(stream.data() + 8 + 4 * s) : uint32_t(stream.size());
        if (begin < kHeaderBytes || begin > end || end > stream.size()) return false;
        if (!unpackSegment(stream.subspan(begin, end - begin), plane)) return false;
        // Segments run from the most significant byte of sample 0 onwards; the output is little endian.
        const uint32_t sample = s / bytesPerSample;
        const uint32_t byteInSample = bytesPerSample - 1 - s % bytesPerSample;
        const size_t stride = size_t(segments);
        uint8_t* dst = data.data() + sample * bytesPerSample + byteInSample;
        for (size_t i = 0; i < pixels; ++i) dst[i * stride] = plane[i];
    }
    out.width = layout.width;
    out.height = layout.height;
    out.samples = layout.samples;
    out.bitsAllocated = layout.bitsAllocated;
    out.precision = layout.bitsAllocated;
    out.isSigned = false;
    out.data = std::move(data);
    return true;
}

} // namespace vel
