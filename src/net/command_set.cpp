/*
 * Builds and reads DIMSE command sets as flat little-endian element lists. encodeCommand writes a
 * group length element first and fills in its value once every element is written. decodeCommand
 * and readCommandDataSetType both go through walkElements, which skips a leading group length and
 * passes each complete element to a visitor. Decoded elements go into one of the two maps of
 * CommandSet, as isNumeric decides.
 */
#include "net/command_set.h"

#include "dicom/byte_order.h"

#include <functional>

namespace pacs {

namespace {

constexpr size_t kElementHeader = 8;
constexpr size_t kGroupLengthElement = 12;

bool isNumeric(uint32_t tag) {
    switch (tag) {
    case kCommandField:
    case kMessageId:
    case kMessageIdBeingRespondedTo:
    case kCommandDataSetType:
    case kStatus:
    case kRemainingSuboperations:
        return true;
    default:
        return false;
    }
}

// Calls visit(tag, value) for each element after an optional leading group length, stopping at
// the first element that runs past the end.
void walkElements(std::span<const uint8_t> bytes,
                  const std::function<void(uint32_t, std::span<const uint8_t>)>& visit) {
    if (bytes.size() >= kGroupLengthElement && vel::getU32le(bytes.data()) == 0)
        bytes = bytes.subspan(kGroupLengthElement);
    while (bytes.size() >= kElementHeader) {
        // The group is in the high half and the element in the low half, so for group 0000 the tag
        // equals the element number and compares directly with CommandTag values; elements of
        // other groups never match isNumeric.
        const uint32_t tag = uint32_t(vel::getU16le(bytes.data())) << 16 | vel::getU16le(bytes.data() + 2);
        const uint32_t length = vel::getU32le(bytes.data() + 4);
        // The subtraction cannot wrap because the loop guarantees at least eight bytes. A length
        // past the end ends the walk and drops that element and any after it.
        if (length > bytes.size() - kElementHeader) return;
        visit(tag, bytes.subspan(kElementHeader, length));
        bytes = bytes.subspan(kElementHeader + length);
    }
}

} // namespace

std::vector<uint8_t> encodeCommand(std::span<const CommandElement> elements) {
    std::vector<uint8_t> out;
    vel::putU32le(out, kGroupLength);
    vel::putU32le(out, 4);
    vel::putU32le(out, 0);
    for (const CommandElement& e : elements) {
        vel::putU16le(out, 0x0000);
        vel::putU16le(out, uint16_t(e.tag));
        if (e.kind == CommandElement::US) {
            vel::putU32le(out, 2);
            vel::putU16le(out, uint16_t(e.number));
        } else if (e.kind == CommandElement::UL) {
            vel::putU32le(out, 4);
            vel::putU32le(out, e.number);
        } else {
            // A NUL is added only for odd lengths: a 5-byte UID becomes 6 bytes, and a 6-byte one
            // stays 6.
            const size_t padded = e.text.size() + e.text.size() % 2;
            vel::putU32le(out, uint32_t(padded));
            out.insert(out.end(), e.text.begin(), e.text.end());
            out.resize(out.size() + padded - e.text.size(), 0x00);
        }
    }
    // The group length value sits at offset 8 and counts every byte after the 12-byte group length
    // element; for example, a single US element (8-byte header plus 2) gives 10.
    vel::patchU32le(out, 8, uint32_t(out.size() - kGroupLengthElement));
    return out;
}

uint16_t CommandSet::number(uint16_t element) const {
    const auto it = numbers.find(element);
    if (it != numbers.end()) return it->second;
    return element == kStatus ? kStatusMissing : 0;
}

std::string CommandSet::uid(uint16_t element) const {
    const auto it = strings.find(element);
    if (it == strings.end()) return {};
    std::string text = it->second;
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

CommandSet decodeCommand(std::span<const uint8_t> bytes) {
    CommandSet out;
    walkElements(bytes, [&](uint32_t tag, std::span<const uint8_t> value) {
        if (isNumeric(tag))
            out.numbers[tag] = value.size() >= 2 ? vel::getU16le(value.data()) : 0;
        else
            out.strings[tag] = std::string(value.begin(), value.end());
    });
    return out;
}

bool readCommandDataSetType(std::span<const uint8_t> bytes, uint16_t& out) {
    bool found = false;
    walkElements(bytes, [&](uint32_t tag, std::span<const uint8_t> value) {
        // Unlike decodeCommand, this keeps the first usable occurrence and ignores later ones once
        // found is set.
        if (found || tag != kCommandDataSetType || value.size() < 2) return;
        out = vel::getU16le(value.data());
        found = true;
    });
    return found;
}

} // namespace pacs
