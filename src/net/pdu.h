#pragma once
// Upper-layer PDU framing: a 6-byte header (type, reserved, 32-bit big-endian body length) and the body.

#include "net/socket_io.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pacs {

enum PduType : uint8_t {
    kAssociateRq = 0x01,
    kAssociateAc = 0x02,
    kAssociateRj = 0x03,
    kPDataTf = 0x04,
    kReleaseRq = 0x05,
    kReleaseRp = 0x06,
    kAbort = 0x07,
};

inline constexpr size_t kPduHeaderSize = 6;
// Bodies above this are refused before anything is read, so a peer cannot make us hold more.
inline constexpr uint32_t kMaxPduLength = 0x4000000;

struct PduHeader {
    uint8_t type = 0;
    uint32_t length = 0;
};

// Reads a PDU header; false when the announced body is longer than kMaxPduLength.
bool decodePduHeader(std::span<const uint8_t, kPduHeaderSize> bytes, PduHeader& out);

bool sendPdu(const Socket& socket, uint8_t type, std::span<const uint8_t> body);

// Reads one whole PDU. The body grows as bytes arrive, so a peer that announces much and sends
// little costs no more memory than it sent.
bool receivePdu(const Socket& socket, uint8_t& type, std::vector<uint8_t>& body);

} // namespace pacs
