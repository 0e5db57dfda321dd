/*
 * Copies the raw bytes of pixel-describing attributes into the record's stored format as the
 * reader meets them. These are the photometric text, planar configuration, frame count, the three
 * palette descriptors and tables, and the character set. Binary words are read in the given byte
 * order. Table data are rewritten little endian so that palette_lut.cpp can read them that way.
 * swapWords is a separate helper that swaps each byte pair of a string into a caller-supplied
 * buffer.
 */
#include "dicom/pixel_attributes.h"

#include "dicom/attribute_values.h"

#include <algorithm>

namespace vel {

namespace {

constexpr uint32_t tagOf(uint16_t group, uint16_t element) { return uint32_t(group) << 16 | element; }

constexpr uint32_t kSpecificCharacterSet = tagOf(0x0008, 0x0005);
constexpr uint32_t kPhotometric = tagOf(0x0028, 0x0004);
constexpr uint32_t kPlanarConfiguration = tagOf(0x0028, 0x0006);
constexpr uint32_t kNumberOfFrames = tagOf(0x0028, 0x0008);
// Red, green and blue tags are consecutive, so the tag minus the red tag gives channel 0, 1 or 2.
constexpr uint32_t kRedDescriptor = tagOf(0x0028, 0x1101);    // green 1102, blue 1103
constexpr uint32_t kRedData = tagOf(0x0028, 0x1201);          // green 1202, blue 1203
constexpr uint32_t kRedSegmentedData = tagOf(0x0028, 0x1221); // green 1222, blue 1223
constexpr size_t kMaxCharacterSet = 256;

uint16_t wordAt(std::span<const uint8_t> v, size_t i, bool big) {
    const uint8_t a = v[2 * i], b = v[2 * i + 1];
    // Word i spans bytes 2i and 2i+1; the callers check the value's size before reading.
    return big ? uint16_t(a << 8 | b) : uint16_t(a | b << 8);
}

std::string trimmedText(std::span<const uint8_t> value) {
    std::string s(value.begin(), value.end());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

void applyDescriptor(PaletteLut& lut, std::span<const uint8_t> value, bool big) {
    // Needs three words: entry count, first mapped value, and bits per entry.
    if (value.size() < 6) return;
    const uint16_t entries = wordAt(value, 0, big);
    // A stored 0 means 65536 entries.
    lut.entries = entries == 0 ? 65536u : entries;
    lut.firstMapped = wordAt(value, 1, big);
    lut.bits = wordAt(value, 2, big);
}

void applyLutData(PaletteLut& lut, std::span<const uint8_t> value, bool big, bool segmented) {
    // An odd trailing byte is dropped so the data hold whole words.
    lut.data.assign(value.begin(), value.begin() + (value.size() & ~size_t(1)));
    if (big)
        for (size_t i = 0; i + 1 < lut.data.size(); i += 2) std::swap(lut.data[i], lut.data[i + 1]);
    lut.segmented = segmented;
}

} // namespace

std::string_view swapWords(std::string_view value, char* buffer) {
    // i ^ 1 names the other byte of a pair. An odd last byte has no partner and is copied in
    // place, so "abc" becomes "bac".
    for (size_t i = 0; i < value.size(); ++i) buffer[i] = value[(i ^ 1) < value.size() ? (i ^ 1) : i];
    return {buffer, value.size()};
}

void applyPixelAttribute(uint16_t group, uint16_t element, std::span<const uint8_t> value, bool big,
                         int depth, DicomImage& image) {
    const uint32_t tag = tagOf(group, element);
    StoredPixelFormat& f = image.stored;
    // Taken only at depth 0, so a character set inside a sequence item does not replace the
    // dataset's; at most 256 bytes are kept.
    if (tag == kSpecificCharacterSet && depth == 0) {
        image.specificCharacterSet.assign(value.begin(),
                                          value.begin() + std::min(value.size(), kMaxCharacterSet));
    } else if (tag == kPhotometric) {
        f.photometric = trimmedText(value.first(std::min<size_t>(value.size(), 64)));
    } else if (tag == kPlanarConfiguration && value.size() >= 2) {
        f.planarConfiguration = wordAt(value, 0, big);
    } else if (tag == kNumberOfFrames) {
        const std::string text(value.begin(), value.begin() + std::min<size_t>(value.size(), 64));
        // A frame count that parses to zero or below becomes 1.
        f.numberOfFrames = uint32_t(std::max(1, parseInteger(text)));
    } else if (tag >= kRedDescriptor && tag <= kRedDescriptor + 2) {
        applyDescriptor(f.palette[tag - kRedDescriptor], value, big);
    } else if (tag >= kRedData && tag <= kRedData + 2) {
        applyLutData(f.palette[tag - kRedData], value, big, false);
    } else if (tag >= kRedSegmentedData && tag <= kRedSegmentedData + 2) {
        applyLutData(f.palette[tag - kRedSegmentedData], value, big, true);
    }
}

} // namespace vel
