// Lossless JPEG: every predictor, precision, point transform, restart interval and scan layout
// round-trips through a small encoder; malformed streams are refused.

#include "lossless_jpeg_encoder.h"

#include "dicom/codecs/jpeg_lossless_decoder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using codectest::LosslessOptions;

// Random samples with runs of extremes, so that differences reach category 16 at 16 bits.
std::vector<uint16_t> testImage(uint16_t width, uint16_t height, const LosslessOptions& o) {
    // The seed comes from precision and predictor, so each case gets its own image and every run
    // gets the same one; for example, 12 bits with predictor 2 gives seed 1574.
    std::mt19937 rng(uint32_t(o.precision * 131 + o.predictor));
    // This is the largest sample value, 2^precision − 1, so 4095 at 12 bits; 1u << 16 still fits
    // in uint32_t.
    const uint32_t max = (1u << o.precision) - 1;
    std::vector<uint16_t> s(size_t(width) * height * o.components);
    for (size_t i = 0; i < s.size(); ++i) {
        // Samples go in groups of five, and every third group (i = 0..4, 15..19, ...) alternates
        // between max and 0, so neighbours differ by the full range; all other samples are random
        // values masked to the precision.
        const uint32_t v = (i / 5) % 3 == 0 ? (i % 2 ? max : 0) : rng() & max;
        // Clearing the low pointTransform bits leaves only values the encoder's right shift and
        // the decoder's left shift restore exactly; with transform 3, 4095 becomes 4088.
        s[i] = uint16_t((v >> o.pointTransform) << o.pointTransform);
    }
    return s;
}

// Reads the decoded bytes back as one value per sample: a little-endian pair when 16 bits are
// allocated, otherwise a single byte.
std::vector<uint16_t> samplesOf(const vel::DecodedFrame& f) {
    std::vector<uint16_t> s(f.sampleCount());
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = f.bitsAllocated == 16 ? uint16_t(f.data[2 * i] | f.data[2 * i + 1] << 8) : f.data[i];
    return s;
}

// The option values are, in LosslessOptions field order, precision, predictor, point transform,
// components, restart interval and interleaved.
TEST(JpegLossless, RoundTripsEveryCodingChoice) {
    struct Case {
        const char* name;
        LosslessOptions o;
    };
    const Case cases[] = {
        {"8-bit, first-order prediction", {8, 1, 0, 1, 0, true}},
        {"2-bit samples", {2, 1, 0, 1, 0, true}},
        {"12-bit, predictor 2", {12, 2, 0, 1, 0, true}},
        {"12-bit, predictor 3", {12, 3, 0, 1, 0, true}},
        {"16-bit, predictor 4", {16, 4, 0, 1, 0, true}},
        {"16-bit, predictor 5", {16, 5, 0, 1, 0, true}},
        {"16-bit, predictor 6", {16, 6, 0, 1, 0, true}},
        {"16-bit, predictor 7", {16, 7, 0, 1, 0, true}},
        {"point transform 3", {12, 1, 3, 1, 0, true}},
        {"restart every row", {16, 7, 0, 1, 37, true}},
        {"restart in the middle of rows", {16, 4, 0, 1, 10, true}},
        {"three components, one scan", {8, 6, 0, 3, 0, true}},
        {"three components, a scan each", {8, 1, 0, 3, 0, false}},
        {"three components with restarts", {16, 5, 0, 3, 16, true}},
    };
    // An interval of 37 puts each restart at the start of a row, while 10 and 16 do not divide 37,
    // so those restarts land mid-row.
    const uint16_t width = 37, height = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> image = testImage(width, height, c.o);
        const std::vector<uint8_t> stream = codectest::encodeLossless(image, width, height, c.o);
        vel::DecodedFrame frame;
        // Every case passes 16 as the layout's last field, yet the checks below expect 8 bits
        // allocated at precision 8 or less.
        ASSERT_TRUE(vel::decodeJpegLossless(stream, {width, height, uint16_t(c.o.components), 16}, frame));
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
        EXPECT_EQ(frame.samples, c.o.components);
        EXPECT_EQ(frame.precision, c.o.precision);
        EXPECT_EQ(frame.bitsAllocated, c.o.precision > 8 ? 16 : 8);
        EXPECT_EQ(samplesOf(frame), image);
    }
}

TEST(JpegLossless, RefusesMalformedStreams) {
    const LosslessOptions o{12, 1, 0, 1, 0, true};
    // With no restart interval, the stream is SOI, then DHT, then SOF3, so the offsets below point
    // into those fixed-size segments.
    const std::vector<uint8_t> good = codectest::encodeLossless(testImage(64, 64, o), 64, 64, o);
    auto withByte = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> s = good;
        s[at] = v;
        return s;
    };
    // This is 40: SOI (2), the DHT marker (2) and length (2), then a body of one class/id byte and
    // 16 counts (17) plus the 17 symbol values. sof + 1 is the frame marker's second byte, and sof
    // + 4 is the precision byte after the two length bytes.
    const size_t sof = 2 + 2 + 2 + 17 + 17; // SOI, DHT (header, classes, counts, values)
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        vel::FrameLayout expected;
    };
    // Byte 3 is the DHT marker's second byte, so 0xFE turns the table segment into a comment
    // segment. Byte 7 is the count of one-bit codes, and only two such codes exist.
    const Case cases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)), {}},
        {"not a JPEG stream", std::vector<uint8_t>(100, 0x55), {}},
        {"DCT frame, not lossless", withByte(sof + 1, 0xC1), {}},
        {"precision 17", withByte(sof + 4, 17), {}},
        {"width differs from the dataset", good, {63, 64, 1, 16}},
        {"height differs from the dataset", good, {64, 65, 1, 16}},
        {"Huffman table missing", withByte(3, 0xFE), {}},
        {"more one-bit codes than fit in one bit", withByte(7, 5), {}},
    };
    // Here the width and height cases pass an intact stream, and only the expected layout
    // disagrees with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::DecodedFrame frame;
        EXPECT_FALSE(vel::decodeJpegLossless(c.stream, c.expected, frame));
    }
}

} // namespace
