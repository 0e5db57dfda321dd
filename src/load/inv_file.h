#pragma once
// The INVFile volume of a CBCT package: a text header, then a block of JPEG 2000 code-streams.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct InvHeader {
    float spacing[3] = {0.2f, 0.2f, 0.2f}; // mm along x, y, z
    float windowWidth = 4000.0f;
    float windowLevel = 2000.0f;
    std::string patientName = "ANONYMOUS"; // printable ASCII
    std::string studyDate;                 // digits, or empty
};

// The header values, each left at its default when the header lacks it. Bytes of the name outside
// 32-126 become spaces, characters of the date that are not digits become '0'; a spacing that is not a
// positive number becomes 0.2.
InvHeader readInvHeader(std::span<const uint8_t> resource);

// The binary block: the code-streams that follow the count and its entry table.
struct InvBlock {
    uint32_t count = 0;               // code-streams announced, 2-4096
    std::span<const uint8_t> streams; // from the end of the entry table to the end of the block
};

// False when the resource is shorter than 1024 bytes, has no "AppendedData", or its block is too short
// or announces a count outside 2-4096.
bool findInvBlock(std::span<const uint8_t> resource, InvBlock& block);

// One code-stream found by walking its markers.
struct CodestreamInfo {
    size_t length = 0;    // bytes of the code-stream
    uint64_t samples = 0; // width x height x components from its SIZ segment (0 when absent)
};

// Measures the code-stream at the start of `bytes`; false when it is malformed or runs past the end.
bool measureCodestream(std::span<const uint8_t> bytes, CodestreamInfo& info);

} // namespace vel
