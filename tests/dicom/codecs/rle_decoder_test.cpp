// RLE Lossless: byte planes, PackBits runs and malformed streams.

#include "dicom/codecs/rle_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A stream of the given segments with a correct header.
Bytes rleStream(const std::vector<Bytes>& segments) {
    // The segment count goes in byte 0 of the header's first 32-bit field, and each offset goes at
    // byte 4 + 4i in little-endian order; segments follow back to back from byte 64.
    Bytes out(64, 0);
    out[0] = uint8_t(segments.size());
    uint32_t offset = 64;
    for (size_t i = 0; i < segments.size(); ++i) {
        for (int b = 0; b < 4; ++b) out[4 + 4 * i + b] = uint8_t(offset >> (8 * b));
        out.insert(out.end(), segments[i].begin(), segments[i].end());
        offset += uint32_t(segments[i].size());
    }
    return out;
}

TEST(RleDecoder, DecodesByteplanesIntoLittleEndianInterleavedSamples) {
    struct Case {
        const char* name;
        vel::FrameLayout layout;
        std::vector<Bytes> segments;
        Bytes expected;
    };
    // A layout gives width, height, samples per pixel and bits allocated. In the segments, a
    // PackBits header n of 0..127 copies n + 1 bytes, −1..−127 repeats the next byte 1 − n times,
    // and −128 does nothing. So the mixed case reads 1 → 9, 8; −2 → 5, 5, 5; 0 → 6.
    const Case cases[] = {
        {"literal run", {4, 1, 1, 8}, {{3, 1, 2, 3, 4}}, {1, 2, 3, 4}},
        {"replicate run", {4, 1, 1, 8}, {{uint8_t(-3), 7}}, {7, 7, 7, 7}},
        {"mixed runs over two rows", {3, 2, 1, 8}, {{1, 9, 8, uint8_t(-2), 5, 0, 6}}, {9, 8, 5, 5, 5, 6}},
        {"no-op byte -128 is skipped", {2, 1, 1, 8}, {{0x80, 1, 1, 2}}, {1, 2}},
        {"padding after the plane is ignored", {2, 1, 1, 8}, {{1, 1, 2, 0}}, {1, 2}},
        {"16-bit: most significant plane first",
         {2, 1, 1, 16},
         {{1, 0x12, 0x34}, {1, 0x56, 0x78}},
         {0x56, 0x12, 0x78, 0x34}},
        {"three samples are interleaved",
         {2, 1, 3, 8},
         {{1, 1, 2}, {1, 3, 4}, {1, 5, 6}},
         {1, 3, 5, 2, 4, 6}},
        {"32-bit samples", {1, 1, 1, 32}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::DecodedFrame frame;
        ASSERT_TRUE(vel::decodeRle(rleStream(c.segments), c.layout, frame));
        EXPECT_EQ(frame.data, c.expected);
        EXPECT_EQ(frame.width, c.layout.width);
        EXPECT_EQ(frame.samples, c.layout.samples);
        EXPECT_EQ(frame.bitsAllocated, c.layout.bitsAllocated);
    }
}

TEST(RleDecoder, RejectsMalformedStreams) {
    const vel::FrameLayout grey8{4, 1, 1, 8};
    Bytes offsetPastEnd = rleStream({{3, 1, 2, 3, 4}});
    // The first segment's offset becomes 200, past the 69-byte stream.
    offsetPastEnd[4] = 200;
    Bytes offsetsBackwards = rleStream({{1, 1, 2}, {1, 3, 4}});
    // The second offset, at bytes 8..11, becomes 10, which is inside the header and before the
    // first segment at 64.
    offsetsBackwards[8] = 10;
    struct Case {
        const char* name;
        Bytes stream;
        vel::FrameLayout layout;
    };
    // In the last case the one segment expands to 128 bytes, while the layout asks for 4096 × 4096
    // = 16,777,216. "12 bits allocated" is not a whole number of byte planes.
    const Case cases[] = {
        {"header shorter than 64 bytes", Bytes(20, 0), grey8},
        {"segment ends before the plane is full", rleStream({{1, 1, 2}}), grey8},
        {"literal run past the segment", rleStream({{5, 1, 2}}), grey8},
        {"replicate run without its byte", rleStream({{uint8_t(-3)}}), grey8},
        {"fewer segments than planes", rleStream({{3, 1, 2, 3, 4}}), {4, 1, 3, 8}},
        {"offset past the end", offsetPastEnd, grey8},
        {"offsets out of order", offsetsBackwards, {2, 1, 2, 8}},
        {"frame size not given", rleStream({{3, 1, 2, 3, 4}}), {0, 0, 1, 8}},
        {"12 bits allocated", rleStream({{3, 1, 2, 3, 4}}), {4, 1, 1, 12}},
        {"a frame far larger than the stream can hold", rleStream({{uint8_t(-127), 0}}), {4096, 4096, 1, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::DecodedFrame frame;
        EXPECT_FALSE(vel::decodeRle(c.stream, c.layout, frame));
    }
}

} // namespace
