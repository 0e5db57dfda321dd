/*
 * Encodes and decodes flat lists of DICOM elements as a little-endian tag, 32-bit length and
 * value, with no VR field.
 */
#include "net/identifier.h"

#include "dicom/byte_order.h"

namespace pacs {

namespace {

constexpr size_t kElementHeader = 8;

} // namespace

std::vector<uint8_t> encodeIdentifier(std::span<const IdentifierElement> elements) {
    std::vector<uint8_t> out;
    for (const IdentifierElement& e : elements) {
        // Odd lengths gain one space: "STUDY" has 5 bytes, so 6 is written as its length.
        const size_t padded = e.value.size() + e.value.size() % 2;
        vel::putU16le(out, uint16_t(e.tag >> 16));
        vel::putU16le(out, uint16_t(e.tag));
        vel::putU32le(out, uint32_t(padded));
        out.insert(out.end(), e.value.begin(), e.value.end());
        out.resize(out.size() + padded - e.value.size(), ' ');
    }
    return out;
}

Identifier decodeIdentifier(std::span<const uint8_t> bytes) {
    Identifier out;
    while (bytes.size() >= kElementHeader) {
        const uint32_t tag = uint32_t(vel::getU16le(bytes.data())) << 16 | vel::getU16le(bytes.data() + 2);
        const uint32_t length = vel::getU32le(bytes.data() + 4);
        // The loop condition ensures the subtraction cannot wrap. An overrunning element ends
        // decoding, and the elements before it are kept.
        if (length > bytes.size() - kElementHeader) break;
        const auto value = bytes.subspan(kElementHeader, length);
        out[tag] = std::string(value.begin(), value.end());
        bytes = bytes.subspan(kElementHeader + length);
    }
    return out;
}

} // namespace pacs
