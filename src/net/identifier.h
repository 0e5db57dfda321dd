#pragma once
// Query and retrieve identifiers (data sets in Implicit VR Little Endian): encoding of our keys,
// decoding of the peer's answers.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace pacs {

constexpr uint32_t dicomTag(uint16_t group, uint16_t element) { return uint32_t(group) << 16 | element; }

inline constexpr uint32_t kStudyDate = dicomTag(0x0008, 0x0020);
inline constexpr uint32_t kStudyTime = dicomTag(0x0008, 0x0030);
inline constexpr uint32_t kAccessionNumber = dicomTag(0x0008, 0x0050);
inline constexpr uint32_t kQueryRetrieveLevel = dicomTag(0x0008, 0x0052);
inline constexpr uint32_t kModalitiesInStudy = dicomTag(0x0008, 0x0061);
inline constexpr uint32_t kStudyDescription = dicomTag(0x0008, 0x1030);
inline constexpr uint32_t kPatientName = dicomTag(0x0010, 0x0010);
inline constexpr uint32_t kPatientId = dicomTag(0x0010, 0x0020);
inline constexpr uint32_t kStudyInstanceUid = dicomTag(0x0020, 0x000D);

struct IdentifierElement {
    uint32_t tag = 0;
    std::string value;
};

// Encodes the elements in the given order; values are padded with one space to even length.
std::vector<uint8_t> encodeIdentifier(std::span<const IdentifierElement> elements);

// Raw value bytes by tag; the last duplicate wins; reading stops at an element that runs past the end.
using Identifier = std::map<uint32_t, std::string>;

Identifier decodeIdentifier(std::span<const uint8_t> bytes);

} // namespace pacs
