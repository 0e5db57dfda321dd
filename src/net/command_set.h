#pragma once
// DIMSE command sets (group 0000, Implicit VR Little Endian): encoding of our requests and responses,
// decoding of the peer's.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace pacs {

// Command elements (group 0000) by element number.
enum CommandTag : uint16_t {
    kGroupLength = 0x0000,
    kAffectedSopClassUid = 0x0002,
    kCommandField = 0x0100,
    kMessageId = 0x0110,
    kMessageIdBeingRespondedTo = 0x0120,
    kPriority = 0x0700,
    kCommandDataSetType = 0x0800,
    kStatus = 0x0900,
    kAffectedSopInstanceUid = 0x1000,
    kRemainingSuboperations = 0x1020,
};

enum CommandFieldValue : uint16_t {
    kCStoreRq = 0x0001,
    kCStoreRsp = 0x8001,
    kCGetRq = 0x0010,
    kCGetRsp = 0x8010,
    kCFindRq = 0x0020,
    kCFindRsp = 0x8020,
    kCEchoRq = 0x0030,
    kCEchoRsp = 0x8030,
};

inline constexpr uint16_t kNoDataSet = 0x0101;
inline constexpr uint16_t kDataSetPresent = 0x0000;
inline constexpr uint16_t kStatusSuccess = 0x0000;
inline constexpr uint16_t kStatusPending = 0xFF00;
// Refused: out of resources; our answer to an object we could not keep.
inline constexpr uint16_t kStatusOutOfResources = 0xA700;
// What a response without a status reads as.
inline constexpr uint16_t kStatusMissing = 0xFFFF;

// One element of a command set to encode.
struct CommandElement {
    enum Kind : uint8_t { US = 0, UL = 1, Text = 2 };
    uint32_t tag = 0; // group 0000, so only the element number matters
    Kind kind = US;
    uint32_t number = 0;
    std::string text;
};

// Encodes the elements in the given order behind a (0000,0000) group length; texts are padded with
// one NUL to even length.
std::vector<uint8_t> encodeCommand(std::span<const CommandElement> elements);

// A decoded command set: the numeric elements as 16-bit values, the others as raw bytes.
struct CommandSet {
    std::map<uint32_t, uint16_t> numbers;
    std::map<uint32_t, std::string> strings;

    // 0 when missing, except the status, which reads as kStatusMissing.
    uint16_t number(uint16_t element) const;
    bool has(uint16_t element) const { return numbers.count(element) != 0; }
    // A UID element without its trailing NUL or space padding; empty when missing.
    std::string uid(uint16_t element) const;
};

CommandSet decodeCommand(std::span<const uint8_t> bytes);

// The first (0000,0800) CommandDataSetType with a value of at least two bytes; false when there is none.
bool readCommandDataSetType(std::span<const uint8_t> bytes, uint16_t& out);

} // namespace pacs
