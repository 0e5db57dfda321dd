/*
 * Frames upper-layer PDUs on a socket as a 6-byte header followed by the body. The length is
 * capped at kMaxPduLength both when sending and when a header is read.
 */
#include "net/pdu.h"

#include "dicom/byte_order.h"

#include <algorithm>

namespace pacs {

namespace {

constexpr size_t kReceiveChunk = 1 << 20;

} // namespace

bool decodePduHeader(std::span<const uint8_t, kPduHeaderSize> bytes, PduHeader& out) {
    out.type = bytes[0];
    // Bytes 2–5 hold the big-endian length; byte 1 is reserved and not checked. Example: 00 00 00
    // 10 gives 16 bytes.
    out.length = vel::getU32be(bytes.data() + 2);
    return out.length <= kMaxPduLength;
}

bool sendPdu(const Socket& socket, uint8_t type, std::span<const uint8_t> body) {
    if (body.size() > kMaxPduLength) return false;
    // One write for header and body, so the peer never waits on a lone header.
    std::vector<uint8_t> pdu;
    pdu.reserve(kPduHeaderSize + body.size());
    pdu.push_back(type);
    pdu.push_back(0);
    vel::putU32be(pdu, uint32_t(body.size()));
    pdu.insert(pdu.end(), body.begin(), body.end());
    return sendAll(socket, pdu);
}

bool receivePdu(const Socket& socket, uint8_t& type, std::vector<uint8_t>& body) {
    uint8_t raw[kPduHeaderSize];
    PduHeader header;
    if (!receiveExact(socket, raw) || !decodePduHeader(std::span<const uint8_t, kPduHeaderSize>(raw), header))
        return false;
    type = header.type;
    body.clear();
    while (body.size() < header.length) {
        const size_t have = body.size();
        // Grows by at most 1 MiB per read. A 3 MiB body is read in three steps, each a resize
        // followed by an exact read into the new part.
        body.resize(have + std::min<size_t>(kReceiveChunk, header.length - have));
        if (!receiveExact(socket, std::span<uint8_t>(body).subspan(have))) return false;
    }
    return true;
}

} // namespace pacs
