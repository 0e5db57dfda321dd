/*
 * Decodes lossless Huffman JPEG (SOF3) in its own code. LosslessDecoder::run walks the marker
 * segments. readFrame allocates the interleaved sample buffer, and readTables builds HuffmanTable
 * entries through buildTable. readScan parses one scan header and hands a BitReader, positioned
 * after that header, to decodeScan, which predicts each sample from its neighbours and adds a
 * Huffman-coded difference. The frame and tables must precede the scan that uses them, and a
 * restart interval set by DRI applies to later scans. The frame is returned only when every
 * component was decoded by some scan.
 */
#include "dicom/codecs/jpeg_lossless_decoder.h"
#include "dicom/byte_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vel {

namespace {

constexpr uint8_t kSof3 = 0xC3;
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kDri = 0xDD;
constexpr uint8_t kRst0 = 0xD0;
constexpr uint8_t kRst7 = 0xD7;
constexpr int kLookupBits = 9;
constexpr int kMaxComponents = 4;
// Past a marker or the end of the data the reader invents zero bits; a scan may look a few bytes
// ahead, but this many invented bytes mean the data were cut.
constexpr size_t kMaxOverrunBytes = 16;

bool isOtherSof(uint8_t m) {
    // These are the frame markers of every process except lossless Huffman; DHT, JPG and DAC share
    // the range and are excluded.
    return m >= 0xC0 && m <= 0xCF && m != kSof3 && m != kDht && m != 0xC8 && m != 0xCC;
}

// A Huffman table in the canonical form of the JPEG standard with a fast table for short codes.
struct HuffmanTable {
    bool defined = false;
    // A code of length len up to kLookupBits repeats across all 2^(kLookupBits - len) indexes that
    // share its prefix. The length byte is at least 1, so a real entry is never zero, even for
    // value 0.
    std::array<uint16_t, 1 << kLookupBits> fast{}; // length << 8 | value, 0 for longer codes
    std::array<int32_t, 18> maxCode{};
    std::array<int32_t, 17> valPtr{};
    std::array<int32_t, 17> minCode{};
    std::array<uint8_t, 256> values{};
};

bool buildTable(const uint8_t* counts, const uint8_t* values, size_t total, HuffmanTable& t) {
    t = HuffmanTable{};
    std::copy_n(values, total, t.values.begin());
    int32_t code = 0;
    size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
        t.valPtr[len] = int32_t(k);
        t.minCode[len] = code;
        for (int i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
            if (code >= (1 << len)) return false; // more codes than this length can hold
            if (len <= kLookupBits) {
                const int shift = kLookupBits - len;
                // A 1-bit code 0 covers indexes 0 to 255, while a 9-bit code covers exactly one
                // index.
                for (int j = 0; j < 1 << shift; ++j)
                    t.fast[(code << shift) | j] = uint16_t(len << 8 | values[k]);
            }
        }
        // Setting -1 for an unused length makes the comparison in decodeSymbol fail for every code
        // of that length.
        t.maxCode[len] = counts[len - 1] ? code - 1 : -1;
        // Doubling starts the next length at the first code after this length's prefixes, which is
        // how canonical codes are laid out.
        code <<= 1;
    }
    t.maxCode[17] = INT32_MAX;
    t.defined = true;
    return true;
}

// Entropy-coded bits, with 0xFF00 unstuffed; a marker or the end of the data reads as zero bits.
class BitReader {
  public:
    BitReader(std::span<const uint8_t> data, size_t pos) : data_(data), pos_(pos) {}

    uint32_t peek(int n) {
        if (bits_ < n) fill();
        // acc_ holds its bits left-aligned, so its top n bits are the next n bits of the stream.
        return uint32_t(acc_ >> (64 - n));
    }
    void skip(int n) {
        acc_ <<= n;
        bits_ -= n;
    }
    uint32_t get(int n) {
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Drops the buffered bits and moves past the next restart marker.
    void restart() {
        acc_ = 0;
        bits_ = 0;
        atMarker_ = false;
        while (pos_ + 1 < data_.size() &&
               !(data_[pos_] == 0xFF && data_[pos_ + 1] >= kRst0 && data_[pos_ + 1] <= kRst7))
            ++pos_;
        if (pos_ + 1 < data_.size()) {
            pos_ += 2;
            overrun_ = 0;
        } else {
            overrun_ = kMaxOverrunBytes + 1; // no restart marker left: the data were cut
        }
    }
    // After a scan this points at the marker that stopped reading, or at the first byte not yet
    // buffered; run then skips non-marker bytes until the next 0xFF.
    size_t position() const { return pos_; }
    bool overran() const { return overrun_ > kMaxOverrunBytes; }

  private:
    void fill() {
        // Filling while at most 56 bits are held leaves at least 57 afterwards, which is enough
        // for the 16-bit peeks.
        while (bits_ <= 56) {
            uint8_t b = 0;
            if (atMarker_ || pos_ >= data_.size()) {
                // Zero bits invented past the data are counted, so that overran() can tell a short
                // look-ahead from cut data.
                ++overrun_;
            } else if (data_[pos_] != 0xFF) {
                b = data_[pos_++];
            } else if (pos_ + 1 < data_.size() && data_[pos_ + 1] == 0x00) {
                b = 0xFF;
                pos_ += 2;
            } else {
                atMarker_ = true;
            }
            acc_ |= uint64_t(b) << (56 - bits_);
            bits_ += 8;
        }
    }

    std::span<const uint8_t> data_;
    size_t pos_;
    uint64_t acc_ = 0;
    int bits_ = 0;
    bool atMarker_ = false;
    size_t overrun_ = 0;
};

std::optional<int> decodeSymbol(BitReader& in, const HuffmanTable& t) {
    const uint16_t hit = t.fast[in.peek(kLookupBits)];
    if (hit) {
        in.skip(hit >> 8);
        return hit & 0xFF;
    }
    // Codes longer than kLookupBits are found by comparing their first len bits with the largest
    // code of each length.
    const uint32_t code16 = in.peek(16);
    for (int len = kLookupBits + 1; len <= 16; ++len) {
        const int32_t code = int32_t(code16 >> (16 - len));
        if (code <= t.maxCode[len]) {
            in.skip(len);
            // valPtr gives the index of the first value of this length, so the value sits at that
            // index plus the code's distance from minCode.
            return t.values[size_t(t.valPtr[len] + code - t.minCode[len])];
        }
    }
    return std::nullopt;
}

// The difference category and its extra bits; category 16 stands for 32768 with no extra bits.
std::optional<int32_t> decodeDifference(BitReader& in, const HuffmanTable& t) {
    const std::optional<int> ssss = decodeSymbol(in, t);
    if (!ssss || *ssss > 16) return std::nullopt;
    if (*ssss == 0) return 0;
    if (*ssss == 16) return 32768;
    int32_t v = int32_t(in.get(*ssss));
    // Values below half the range are negative: for category 3, bits 010 give 2 - 7 = -5, while
    // bits 101 stay 5.
    if (v < (1 << (*ssss - 1))) v -= (1 << *ssss) - 1;
    return v;
}

struct Component {
    uint8_t id = 0;
    uint8_t table = 0;
};

struct Frame {
    int precision = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int count = 0;
    std::array<Component, kMaxComponents> comps{};
    std::array<bool, kMaxComponents> decoded{};
    std::vector<uint16_t> samples; // interleaved
};

struct Scan {
    int count = 0;
    std::array<int, kMaxComponents> index{}; // frame component of each scan component
    std::array<int, kMaxComponents> table{};
    int predictor = 1;
    int pointTransform = 0;
};

int32_t predict(int sel, int32_t ra, int32_t rb, int32_t rc) {
    // As decodeScan passes them, ra, rb and rc are the left, above and above-left neighbours; with
    // selector 4, ra 100, rb 110 and rc 105 predict 105.
    switch (sel) {
    case 1:
        return ra;
    case 2:
        return rb;
    case 3:
        return rc;
    case 4:
        return ra + rb - rc;
    case 5:
        return ra + ((rb - rc) >> 1);
    case 6:
        return rb + ((ra - rc) >> 1);
    default:
        // This handles selector 7, the only other value readScan lets through.
        return (ra + rb) >> 1;
    }
}

class LosslessDecoder {
  public:
    explicit LosslessDecoder(std::span<const uint8_t> s) : s_(s) {}

    bool run(const FrameLayout& expected, DecodedFrame& out);

  private:
    bool readFrame(size_t pos, size_t len, const FrameLayout& expected);
    bool readTables(size_t pos, size_t len);
    bool readScan(size_t pos, size_t len, size_t& next);
    bool decodeScan(const Scan& scan, BitReader& in);

    std::span<const uint8_t> s_;
    Frame frame_;
    std::array<HuffmanTable, 4> tables_;
    uint32_t restartInterval_ = 0;
};

bool LosslessDecoder::readFrame(size_t pos, size_t len, const FrameLayout& expected) {
    // A second frame header is refused, since frame_.count is already set.
    if (frame_.count || len < 6) return false;
    const uint8_t* p = s_.data() + pos;
    frame_.precision = p[0];
    frame_.height = getU16be(p + 1);
    frame_.width = getU16be(p + 3);
    frame_.count = p[5];
    if (frame_.precision < 2 || frame_.precision > 16) return false;
    if (frame_.count < 1 || frame_.count > kMaxComponents || len < 6 + 3 * size_t(frame_.count)) return false;
    if (!frameFits(expected, frame_.width, frame_.height, uint32_t(frame_.count))) return false;
    // Every sample costs at least one bit of entropy-coded data.
    const uint64_t total = uint64_t(frame_.width) * frame_.height * uint32_t(frame_.count);
    // For example, 512 x 512 x 1 samples need at least 32768 bytes of stream.
    if (total > uint64_t(s_.size()) * 8) return false;
    for (int c = 0; c < frame_.count; ++c) {
        frame_.comps[c].id = p[6 + 3 * c];
        if (p[7 + 3 * c] != 0x11) return false; // sub-sampled lossless data do not occur in DICOM
    }
    frame_.samples.assign(total, 0);
    return true;
}

bool LosslessDecoder::readTables(size_t pos, size_t len) {
    const size_t end = pos + len;
    while (pos + 17 <= end) {
        // Only class 0 tables are built, since only those are looked up by scans; tables of other
        // classes are still length-checked and skipped.
        const uint8_t tc = s_[pos] >> 4, th = s_[pos] & 15;
        const uint8_t* counts = s_.data() + pos + 1;
        size_t total = 0;
        for (int i = 0; i < 16; ++i) total += counts[i];
        if (total > 256 || pos + 17 + total > end || th > 3) return false;
        if (tc == 0 && !buildTable(counts, s_.data() + pos + 17, total, tables_[th])) return false;
        pos += 17 + total;
    }
    // The tables must fill the segment exactly, so leftover bytes fail.
    return pos == end;
}

bool LosslessDecoder::readScan(size_t pos, size_t len, size_t& next) {
    if (!frame_.count || len < 1) return false;
    const uint8_t* p = s_.data() + pos;
    Scan scan;
    scan.count = p[0];
    // The header is exactly the count byte, two bytes per component and three trailing bytes.
    if (scan.count < 1 || scan.count > frame_.count || len != 4 + 2 * size_t(scan.count)) return false;
    for (int i = 0; i < scan.count; ++i) {
        const uint8_t id = p[1 + 2 * i];
        int index = -1;
        for (int c = 0; c < frame_.count; ++c)
            if (frame_.comps[c].id == id) index = c;
        const int table = p[2 + 2 * i] >> 4;
        // Lossless coding has no progression: a component is coded in one scan only.
        if (index < 0 || frame_.decoded[index] || table > 3 || !tables_[table].defined) return false;
        scan.index[i] = index;
        scan.table[i] = table;
    }
    // The first trailing byte selects the predictor, the second is unused, and the low nibble of
    // the third is the point transform.
    scan.predictor = p[1 + 2 * scan.count];
    scan.pointTransform = p[3 + 2 * scan.count] & 15;
    if (scan.predictor < 1 || scan.predictor > 7 || scan.pointTransform >= frame_.precision) return false;
    // Entropy-coded data begin right after the scan header; next receives where the reader
    // stopped, so run resumes the marker walk from there.
    BitReader in(s_, pos + len);
    if (!decodeScan(scan, in) || in.overran()) return false;
    next = in.position();
    return true;
}

bool LosslessDecoder::decodeScan(const Scan& scan, BitReader& in) {
    const int n = frame_.count;
    const uint32_t w = frame_.width;
    const int bits = frame_.precision - scan.pointTransform;
    const int32_t mask = (1 << bits) - 1;
    // Differences are taken modulo 2^bits, and the first sample of a run is predicted as half the
    // range: precision 12 with no point transform gives mask 4095 and initial 2048.
    const int32_t initial = 1 << (bits - 1);
    uint16_t* s = frame_.samples.data();
    uint32_t untilRestart = restartInterval_;
    uint32_t firstLine = 0, restartX = 0; // the predictor restarts at (restartX, firstLine)
    for (uint32_t y = 0; y < frame_.height; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // untilRestart counts pixels, each carrying one sample per scan component. At zero the
            // reader resyncs on the next RST marker and prediction starts afresh from that pixel.
            if (restartInterval_ && untilRestart == 0) {
                in.restart();
                untilRestart = restartInterval_;
                firstLine = y;
                restartX = x;
            }
            for (int i = 0; i < scan.count; ++i) {
                const int c = scan.index[i];
                const size_t at = (size_t(y) * w + x) * n + c;
                int32_t pred;
                // On the first line after a start or restart, each sample uses its left neighbour;
                // on later lines, the first column uses the sample above.
                if (y == firstLine)
                    pred = x == restartX ? initial : s[at - n];
                else if (x == 0)
                    pred = s[at - size_t(w) * n];
                else
                    pred =
                        predict(scan.predictor, s[at - n], s[at - size_t(w) * n], s[at - size_t(w) * n - n]);
                const std::optional<int32_t> diff = decodeDifference(in, tables_[scan.table[i]]);
                if (!diff) return false;
                // Masking wraps the sum: with 16 bits, pred 65535 plus the 32768 difference gives
                // 32767.
                s[at] = uint16_t((pred + *diff) & mask);
            }
            if (restartInterval_) --untilRestart;
        }
        if (in.overran()) return false; // the data ended long ago: stop inventing rows
    }
    for (int i = 0; i < scan.count; ++i) frame_.decoded[scan.index[i]] = true;
    // Samples were coded with their low pointTransform bits dropped, and the shift restores their
    // scale: 300 with transform 2 becomes 1200.
    if (scan.pointTransform) {
        for (int i = 0; i < scan.count; ++i)
            for (size_t at = scan.index[i]; at < frame_.samples.size(); at += n)
                s[at] = uint16_t(s[at] << scan.pointTransform);
    }
    return true;
}

bool LosslessDecoder::run(const FrameLayout& expected, DecodedFrame& out) {
    if (s_.size() < 4 || s_[0] != 0xFF || s_[1] != kSoi) return false;
    size_t pos = 2;
    bool scanned = false;
    while (pos + 2 <= s_.size()) {
        if (s_[pos] != 0xFF) {
            ++pos;
            continue;
        } // tolerate stray bytes between segments
        const uint8_t marker = s_[pos + 1];
        pos += 2;
        if (marker == 0xFF || marker == 0x00) {
            // For 0xFF 0xFF or 0xFF 0x00, stepping back one byte lets the second byte start the
            // next marker search.
            --pos;
            continue;
        }
        if (marker == kEoi) break;
        // SOI and restart markers have no length field.
        if (marker == kSoi || (marker >= kRst0 && marker <= kRst7)) continue;
        if (pos + 2 > s_.size()) return false;
        const size_t len = getU16be(s_.data() + pos);
        if (len < 2 || pos + len > s_.size()) return false;
        const size_t body = pos + 2, bodyLen = len - 2;
        pos += len;
        // Any frame of another process means the stream belongs to another decoder.
        if (isOtherSof(marker)) return false;
        if (marker == kSof3 && !readFrame(body, bodyLen, expected)) return false;
        if (marker == kDht && !readTables(body, bodyLen)) return false;
        if (marker == kDri) {
            if (bodyLen < 2) return false;
            // A zero value turns restarts off; otherwise the value counts pixels between restart
            // markers.
            restartInterval_ = getU16be(s_.data() + body);
        }
        if (marker == kSos) {
            // readScan moves pos past the entropy-coded data it consumed.
            if (!readScan(body, bodyLen, pos)) return false;
            scanned = true;
        }
    }
    if (!scanned) return false;
    for (int c = 0; c < frame_.count; ++c)
        if (!frame_.decoded[c]) return false;

    const bool wide = frame_.precision > 8;
    out.width = frame_.width;
    out.height = frame_.height;
    out.samples = uint16_t(frame_.count);
    out.precision = uint16_t(frame_.precision);
    out.bitsAllocated = wide ? 16 : 8;
    out.isSigned = false;
    // Samples are packed little endian: one byte up to 8 bits of precision, two bytes above that.
    out.data.resize(frame_.samples.size() * (wide ? 2 : 1));
    for (size_t i = 0; i < frame_.samples.size(); ++i) {
        if (wide) {
            out.data[2 * i] = uint8_t(frame_.samples[i]);
            out.data[2 * i + 1] = uint8_t(frame_.samples[i] >> 8);
        } else {
            out.data[i] = uint8_t(frame_.samples[i]);
        }
    }
    return true;
}

} // namespace

// A new decoder is built for each call, so no frame, table or restart state carries over between
// streams.
bool decodeJpegLossless(std::span<const uint8_t> stream, const FrameLayout& expected, DecodedFrame& out) {
    return LosslessDecoder(stream).run(expected, out);
}

} // namespace vel
