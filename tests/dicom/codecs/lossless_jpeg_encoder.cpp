/*
 * Writes a lossless JPEG (SOF3) stream for the decoder's tests: SOI, one Huffman table built from
 * kLengths, an optional DRI, the frame header, then one interleaved scan or one scan per
 * component, and EOI. canonicalCodes turns the same lengths that go into the DHT segment into
 * codes, so the decoder can rebuild identical codes from the table alone. Each sample is
 * point-transformed, predicted from its left, upper and upper-left neighbours, and the difference
 * goes through encodeDifference to a BitWriter that stuffs a zero after each 0xFF byte. A restart
 * marker resets prediction to the scan-start rules.
 */
#include "lossless_jpeg_encoder.h"

#include <array>
#include <cstddef>

namespace codectest {

namespace {

// Code lengths per difference category 0..16: short and long codes (beyond 9 bits) alike.
constexpr std::array<int, 17> kLengths = {3, 3, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 10, 10, 10, 12, 12};

struct Code {
    uint32_t bits = 0;
    int length = 0;
};

// Assigns codes canonically: for each length from 1 to 16, categories of that length get
// consecutive values in category order, then the code doubles. Traced through kLengths: categories
// 0 and 1 get 000 and 001, categories 2..5 get 0100..0111, categories 6..11 get 32..37 in 6 bits,
// 12..14 get 608..610 in 10 bits, and 15 and 16 get 2444 and 2445 in 12 bits.
std::array<Code, 17> canonicalCodes() {
    std::array<Code, 17> codes{};
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int s = 0; s < 17; ++s)
            if (kLengths[s] == len) codes[s] = {code++, len};
        code <<= 1;
    }
    return codes;
}

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Writes the low n bits of `bits`, most significant first, and emits each byte as soon as
    // eight bits are collected.
    void put(uint32_t bits, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc_ = uint8_t(acc_ << 1 | (bits >> i & 1));
            if (++count_ == 8) flushByte();
        }
    }
    // Fills the rest of a partial byte with one bits so the next marker starts on a byte boundary;
    // when the output is already aligned it writes nothing.
    void pad() {
        while (count_ != 0) put(1, 1);
    }

  private:
    void flushByte() {
        out_.push_back(acc_);
        // A zero is stuffed after every 0xFF data byte so the decoder does not read it as a
        // marker.
        if (acc_ == 0xFF) out_.push_back(0);
        acc_ = 0;
        count_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint8_t acc_ = 0;
    int count_ = 0;
};

// The big-endian length counts the body plus its own two bytes, not the marker, so a two-byte DRI
// body gives length 4.
void marker(std::vector<uint8_t>& out, uint8_t m, const std::vector<uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(m);
    const size_t len = body.size() + 2;
    out.push_back(uint8_t(len >> 8));
    out.push_back(uint8_t(len));
    out.insert(out.end(), body.begin(), body.end());
}

// a is the left neighbour, b the one above and c the one above-left; selector 7, and any value not
// listed, takes the mean of a and b.
int32_t predict(int sel, int32_t a, int32_t b, int32_t c) {
    switch (sel) {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        return c;
    case 4:
        return a + b - c;
    case 5:
        return a + ((b - c) >> 1);
    case 6:
        return b + ((a - c) >> 1);
    default:
        return (a + b) >> 1;
    }
}

// The difference is reduced modulo 2^16 into −32767..32768; −32768 is mapped to 32768 so it lands
// in category 16, which carries no extra bits. Extra bits hold a positive difference as it is and
// a negative one as diff − 1, so −3 gives category 2 with bits 00 and 3 gives 11. At 16 bits,
// 65535 minus a prediction of 0 wraps to −1, which is category 1 with bit 0.
void encodeDifference(BitWriter& w, const std::array<Code, 17>& codes, int32_t diff) {
    diff &= 0xFFFF;
    if (diff >= 0x8000) diff -= 0x10000;
    if (diff == -0x8000) diff = 0x8000;
    int ssss = 0;
    for (int32_t m = diff < 0 ? -diff : diff; m; m >>= 1) ++ssss;
    w.put(codes[ssss].bits, codes[ssss].length);
    if (ssss == 0 || ssss == 16) return;
    const int32_t extra = diff < 0 ? diff - 1 : diff;
    w.put(uint32_t(extra) & ((1u << ssss) - 1), ssss);
}

} // namespace

std::vector<uint8_t> encodeLossless(const std::vector<uint16_t>& samples, uint16_t width, uint16_t height,
                                    const LosslessOptions& o) {
    const auto codes = canonicalCodes();
    const int n = o.components;
    std::vector<uint8_t> out = {0xFF, 0xD8};
    // 0x00 selects table class 0, id 0; the 16 counts that follow give 2 codes of length 3, 4 of
    // length 4, 6 of length 6, 3 of length 10 and 2 of length 12.
    std::vector<uint8_t> dht = {0x00};
    for (int len = 1; len <= 16; ++len) {
        uint8_t count = 0;
        for (int l : kLengths) count += l == len;
        dht.push_back(count);
    }
    // The symbols are listed in the same length-then-category order canonicalCodes uses, which is
    // what makes the decoder derive the same codes.
    for (int len = 1; len <= 16; ++len)
        for (int s = 0; s < 17; ++s)
            if (kLengths[s] == len) dht.push_back(uint8_t(s));
    marker(out, 0xC4, dht);
    if (o.restartInterval) marker(out, 0xDD, {uint8_t(o.restartInterval >> 8), uint8_t(o.restartInterval)});
    std::vector<uint8_t> sof = {uint8_t(o.precision), uint8_t(height >> 8), uint8_t(height),
                                uint8_t(width >> 8),  uint8_t(width),       uint8_t(n)};
    // Each component gets id c + 1, 1×1 sampling and quantisation table 0.
    for (int c = 0; c < n; ++c) sof.insert(sof.end(), {uint8_t(c + 1), 0x11, 0});
    marker(out, 0xC3, sof);

    // Samples are predicted in their shifted width, so the scan-start prediction 2^(bits−1) is 256
    // for 12 bits with transform 3.
    const int bits = o.precision - o.pointTransform;
    auto at = [&](uint32_t x, uint32_t y, int c) {
        return int32_t(samples[(size_t(y) * width + x) * n + c] >> o.pointTransform);
    };
    const int scans = o.interleaved ? 1 : n;
    for (int scan = 0; scan < scans; ++scan) {
        const int first = o.interleaved ? 0 : scan, count = o.interleaved ? n : 1;
        // The SOS body holds the component count, each id with table selector 0, then the
        // predictor as Ss, Se of 0, and the point transform as Al.
        std::vector<uint8_t> sos = {uint8_t(count)};
        for (int c = first; c < first + count; ++c) sos.insert(sos.end(), {uint8_t(c + 1), 0x00});
        sos.insert(sos.end(), {uint8_t(o.predictor), 0, uint8_t(o.pointTransform)});
        marker(out, 0xDA, sos);
        BitWriter w(out);
        // untilRestart counts the MCUs left in the current interval; firstLine and restartX mark
        // where the interval began. All of them restart at zero in every scan.
        uint32_t untilRestart = o.restartInterval, firstLine = 0, restartX = 0, rst = 0;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // With width 37 and interval 10, restarts fall before (x 10, y 0), (20, 0), (30,
                // 0) and (3, 1). RST numbers cycle 0..7.
                if (o.restartInterval && untilRestart == 0) {
                    w.pad();
                    out.push_back(0xFF);
                    out.push_back(uint8_t(0xD0 + (rst++ & 7)));
                    untilRestart = o.restartInterval;
                    firstLine = y;
                    restartX = x;
                }
                for (int c = first; c < first + count; ++c) {
                    int32_t pred;
                    // On the first line of a scan or interval, the interval's first sample uses
                    // the default prediction and the rest use the left neighbour; later rows use
                    // the sample above at x = 0 and the chosen predictor elsewhere.
                    if (y == firstLine)
                        pred = x == restartX ? 1 << (bits - 1) : at(x - 1, y, c);
                    else if (x == 0)
                        pred = at(x, y - 1, c);
                    else
                        pred = predict(o.predictor, at(x - 1, y, c), at(x, y - 1, c), at(x - 1, y - 1, c));
                    encodeDifference(w, codes, at(x, y, c) - pred);
                }
                // One MCU is a whole pixel in an interleaved scan and a single sample in a
                // one-component scan.
                if (o.restartInterval) --untilRestart;
            }
        }
        w.pad();
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

} // namespace codectest
