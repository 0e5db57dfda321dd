/*
 * Walks a JPEG stream's marker segments up to its first start-of-frame and reports that frame
 * header, together with the decoding process it needs. isSof and processOf classify the marker.
 * APP0 and APP14 bodies seen before the frame set declaresColourSpace.
 */
#include "dicom/codecs/jpeg_frame_info.h"

#include "dicom/byte_order.h"

#include <string_view>

namespace vel {

namespace {

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kSof0 = 0xC0; // baseline
constexpr uint8_t kSof1 = 0xC1; // extended sequential, Huffman
constexpr uint8_t kSof2 = 0xC2; // progressive, Huffman
constexpr uint8_t kSof3 = 0xC3; // lossless, Huffman
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kJpg = 0xC8;
constexpr uint8_t kDac = 0xCC;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp14 = 0xEE;
constexpr std::string_view kJfif("JFIF\0", 5);
constexpr std::string_view kAdobe = "Adobe";

// C0 to CF are frame markers, except DHT, JPG and DAC, which share that range.
bool isSof(uint8_t m) { return m >= kSof0 && m <= 0xCF && m != kDht && m != kJpg && m != kDac; }

JpegProcess processOf(uint8_t sof, uint16_t precision) {
    if (sof == kSof3)
        return precision >= 2 && precision <= 16 ? JpegProcess::Lossless : JpegProcess::Unsupported;
    if (sof == kSof0 || sof == kSof1 || sof == kSof2) {
        if (precision == 8) return JpegProcess::Huffman8;
        // A 12-bit progressive frame stays Unsupported, as does every arithmetic-coded one.
        if (precision == 12 && sof != kSof2) return JpegProcess::Extended12;
    }
    return JpegProcess::Unsupported;
}

} // namespace

bool readJpegFrameInfo(std::span<const uint8_t> s, JpegFrameInfo& info) {
    if (s.size() < 4 || s[0] != 0xFF || s[1] != kSoi) return false;
    size_t pos = 2;
    while (pos + 4 <= s.size()) {
        if (s[pos] != 0xFF) return false;
        const uint8_t marker = s[pos + 1];
        // For a 0xFF fill byte, stepping one byte lets the next iteration read the following 0xFF
        // and the real marker.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const size_t length = getU16be(s.data() + pos + 2);
        // The length counts its own two bytes, so a segment occupies 2 + length bytes from pos.
        if (length < 2 || pos + 2 + length > s.size()) return false;
        if (isSof(marker)) {
            if (length < 8) return false;
            const uint8_t* p = s.data() + pos + 4;
            info.sofMarker = marker;
            info.precision = p[0];
            info.height = getU16be(p + 1);
            info.width = getU16be(p + 3);
            info.components = p[5];
            info.process = processOf(marker, info.precision);
            return true;
        }
        const std::string_view body(reinterpret_cast<const char*>(s.data() + pos + 4), length - 2);
        // kJfif includes the terminating NUL, so only an exact JFIF identifier matches.
        if ((marker == kApp0 && body.starts_with(kJfif)) || (marker == kApp14 && body.starts_with(kAdobe)))
            info.declaresColourSpace = true;
        pos += 2 + length;
    }
    return false;
}

} // namespace vel
