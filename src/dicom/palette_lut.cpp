/*
 * Turns one channel's stored palette table into a list of entry values. Segmented tables are
 * interpreted segment by segment; plain tables are read as words or as bytes. Table data are read
 * as little-endian words. The result is empty when the descriptor is invalid, a segment is
 * malformed, or there are fewer values than the descriptor's entry count.
 */
#include "dicom/palette_lut.h"
#include "dicom/byte_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vel {

namespace {

constexpr uint16_t kDiscrete = 0, kLinear = 1, kIndirect = 2;
// 65536 is the largest count a 16-bit descriptor can express, with a stored 0 standing for it.
constexpr uint32_t kMaxEntries = 65536;

uint16_t word(const std::vector<uint8_t>& d, size_t i) { return getU16le(d.data() + 2 * i); }

// Appends up to `count` segments of a segmented table starting at word `pos`: discrete runs, linear
// ramps from the last value, and (one level deep) copies of earlier segments. False when malformed.
bool appendSegments(const PaletteLut& lut, size_t pos, size_t count, int depth, std::vector<uint16_t>& out) {
    const size_t words = lut.data.size() / 2;
    // Stops after count segments, when fewer than two words remain, or once the table is full.
    for (size_t s = 0; s < count && pos + 2 <= words && out.size() < lut.entries; ++s) {
        const uint16_t type = word(lut.data, pos), length = word(lut.data, pos + 1);
        if (type == kDiscrete) {
            if (pos + 2 + length > words) return false;
            for (size_t k = 0; k < length; ++k) out.push_back(word(lut.data, pos + 2 + k));
            pos += 2 + length;
        } else if (type == kLinear) {
            if (out.empty() || pos + 3 > words) return false;
            const double y0 = out.back(), y1 = word(lut.data, pos + 2);
            // Ramps from the last value without repeating it: last 0, end 100 and length 4 append
            // 25, 50, 75, 100.
            for (size_t k = 1; k <= length && out.size() < lut.entries; ++k)
                out.push_back(uint16_t(std::lround(y0 + (y1 - y0) * double(k) / length)));
            pos += 3;
        } else if (type == kIndirect) {
            if (depth > 0 || pos + 4 > words) return false;
            // The 32-bit byte offset is stored low word first and is halved to give a word index.
            const size_t target =
                (size_t(word(lut.data, pos + 2)) | size_t(word(lut.data, pos + 3)) << 16) / 2;
            // Only backward references are accepted, and the depth check stops nesting, which
            // bounds the recursion.
            if (target >= pos || !appendSegments(lut, target, length, depth + 1, out)) return false;
            pos += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint16_t> expandPaletteLut(const PaletteLut& lut) {
    if (lut.entries == 0 || lut.entries > kMaxEntries || (lut.bits != 8 && lut.bits != 16)) return {};
    std::vector<uint16_t> values;
    if (lut.segmented) {
        // A SIZE_MAX segment count means segments are read until the data or the entries run out.
        if (!appendSegments(lut, 0, SIZE_MAX, 0, values)) return {};
        // Discrete segments can overshoot the entry count, so the result is cut back to it.
        if (values.size() > lut.entries) values.resize(lut.entries);
    } else if (lut.bits == 16 || lut.data.size() >= size_t(lut.entries) * 2) {
        // 16-bit entries; 8-bit tables stored one entry per word also land here.
        for (size_t i = 0; i < lut.entries && 2 * i + 1 < lut.data.size(); ++i)
            values.push_back(word(lut.data, i));
    } else {
        for (size_t i = 0; i < lut.entries && i < lut.data.size(); ++i) values.push_back(lut.data[i]);
    }
    if (values.size() < lut.entries) return {};
    return values;
}

} // namespace vel
