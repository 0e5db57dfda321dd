/*
 * Carries DIMSE messages over an association. Outgoing command and data set bytes are cut into
 * PDVs sized from the peer's maximum PDU length and packed whole into P-DATA-TF bodies. Incoming
 * P-DATA-TF bodies are unpacked PDV by PDV into a MessageAssembly until the command is complete,
 * and the data set too when one is announced. takePdvs enforces the per-message size caps, and
 * receiveMessage aborts the association when a cap is exceeded.
 */
#include "net/dimse_message.h"

#include "dicom/byte_order.h"
#include "load/log.h"
#include "net/command_set.h"
#include "net/pdu.h"

#include <algorithm>

namespace pacs {

namespace {

constexpr size_t kPdvHeader = 6; // 4-byte length, context ID, control header
constexpr uint32_t kSmallestUsableMaxPdu = 32;
constexpr size_t kUnlimitedFragment = 16000;
constexpr uint32_t kFragmentReserve = 12;

enum ControlBits : uint8_t { kCommandBit = 0x01, kLastBit = 0x02 };

size_t fragmentSize(uint32_t peerMaxPdu) {
    // A peer maximum of 32 or less, including 0, gets a fixed 16000-byte fragment. Otherwise the
    // fragment leaves 12 bytes of the PDU free: 16384 gives 16372, so a PDV with its 6-byte header
    // is 16378 bytes.
    return peerMaxPdu <= kSmallestUsableMaxPdu ? kUnlimitedFragment : peerMaxPdu - kFragmentReserve;
}

// Cuts bytes into PDV items; a command always yields at least one PDV.
void appendPdvs(std::vector<std::vector<uint8_t>>& pdvs, uint8_t contextId, std::span<const uint8_t> bytes,
                bool isCommand, size_t fragment) {
    // A do-while, so an empty command still yields one PDV with the last bit set.
    do {
        const size_t n = std::min(fragment, bytes.size());
        const bool last = n == bytes.size();
        std::vector<uint8_t> pdv;
        pdv.reserve(kPdvHeader + n);
        // The length covers the context ID and control bytes as well as the fragment, hence n + 2.
        vel::putU32be(pdv, uint32_t(n + 2));
        pdv.push_back(contextId);
        pdv.push_back(uint8_t((isCommand ? kCommandBit : 0) | (last ? kLastBit : 0)));
        pdv.insert(pdv.end(), bytes.begin(), bytes.begin() + ptrdiff_t(n));
        pdvs.push_back(std::move(pdv));
        bytes = bytes.subspan(n);
    } while (!bytes.empty());
}

bool takesContext(const Association& a, uint8_t expected, uint8_t id) {
    if (expected != 0) return id == expected;
    return std::any_of(a.contexts.begin(), a.contexts.end(),
                       [&](const PresentationContext& pc) { return pc.id == id && pc.accepted; });
}

} // namespace

std::vector<std::vector<uint8_t>> encodeMessagePdus(uint32_t peerMaxPdu, uint8_t contextId,
                                                    std::span<const uint8_t> command,
                                                    std::span<const uint8_t> dataSet) {
    const size_t fragment = fragmentSize(peerMaxPdu);
    std::vector<std::vector<uint8_t>> pdvs;
    appendPdvs(pdvs, contextId, command, true, fragment);
    if (!dataSet.empty()) appendPdvs(pdvs, contextId, dataSet, false, fragment);
    // A peer's maximum PDU length bounds every PDU it receives; 0 (or a useless tiny value) sets none.
    const size_t limit = peerMaxPdu <= kSmallestUsableMaxPdu ? kMaxPduLength : peerMaxPdu;
    std::vector<std::vector<uint8_t>> pdus;
    for (std::vector<uint8_t>& pdv : pdvs) {
        // PDVs are never split; a new PDU starts when the next whole PDV would pass the limit, so
        // command and data set PDVs may share a PDU. With limit 16384, PDVs of 100 and 16378 bytes
        // give two PDUs.
        if (pdus.empty() || pdus.back().size() + pdv.size() > limit) pdus.emplace_back();
        pdus.back().insert(pdus.back().end(), pdv.begin(), pdv.end());
    }
    return pdus;
}

bool takePdvs(std::span<const uint8_t> body, const Association& association, uint8_t expectedContextId,
              MessageAssembly& message) {
    while (body.size() >= kPdvHeader) {
        const uint32_t length = vel::getU32be(body.data());
        // length counts from the context ID byte, so it must cover the two header bytes and fit
        // within what follows the 4-byte length field.
        if (length < 2 || length > body.size() - 4) return false;
        const uint8_t id = body[4];
        const uint8_t control = body[5];
        const auto fragment = body.subspan(kPdvHeader, length - 2);
        body = body.subspan(4 + length);
        // A PDV for another context is consumed and dropped without ending the parse.
        if (!takesContext(association, expectedContextId, id)) continue;
        message.contextId = id;
        const bool last = control & kLastBit;
        const size_t have = control & kCommandBit ? message.command.size() : message.dataSet.size();
        const size_t cap = control & kCommandBit ? kMaxCommandLength : message.maxDataSet;
        // The remaining room is computed with min so it cannot wrap. A command already at 65530
        // bytes leaves 6, so a 10-byte fragment marks the message too large.
        if (fragment.size() > cap - std::min(cap, have)) {
            message.tooLarge = true;
            return false;
        }
        if (control & kCommandBit) {
            message.command.insert(message.command.end(), fragment.begin(), fragment.end());
            // Once a last fragment has been seen, the flag stays set.
            message.commandComplete = message.commandComplete || last;
        } else {
            message.dataSet.insert(message.dataSet.end(), fragment.begin(), fragment.end());
            message.dataComplete = message.dataComplete || last;
        }
    }
    return true;
}

bool sendMessage(Association& association, uint8_t contextId, std::span<const uint8_t> command,
                 std::span<const uint8_t> dataSet) {
    for (const std::vector<uint8_t>& pdu :
         encodeMessagePdus(association.peerMaxPdu, contextId, command, dataSet))
        if (!sendPdu(association.socket, kPDataTf, pdu)) return false;
    return true;
}

bool receiveMessage(Association& association, uint8_t expectedContextId, std::vector<uint8_t>& command,
                    std::vector<uint8_t>& dataSet, uint8_t& contextId, size_t maxDataSet) {
    MessageAssembly message;
    message.maxDataSet = maxDataSet;
    // Both outputs are emptied first, so they hold nothing after any failure.
    command.clear();
    dataSet.clear();
    uint8_t type = 0;
    std::vector<uint8_t> body;
    for (;;) {
        if (!receivePdu(association.socket, type, body)) return false;
        if (type == kReleaseRq || type == kAbort) return false;
        // Other PDU types are skipped while waiting for data.
        if (type != kPDataTf) continue;
        if (!takePdvs(body, association, expectedContextId, message)) {
            // Only a cap violation aborts the association; a malformed PDV just fails the receive.
            if (message.tooLarge) {
                vel::logf("receiveMessage: сообщение сверх предела (команда %zu, данные %zu байт) — "
                          "ассоциация прервана",
                          kMaxCommandLength, maxDataSet);
                abortAssociation(association);
            }
            return false;
        }
        if (!message.commandComplete) continue;
        uint16_t dataSetType = kDataSetPresent;
        // A command that announces no data set completes the message at once, and any data PDVs
        // already gathered are dropped. Without the element, dataSetType keeps kDataSetPresent and
        // the loop waits for the data set.
        const bool noDataSet =
            readCommandDataSetType(message.command, dataSetType) && dataSetType == kNoDataSet;
        if (noDataSet) message.dataSet.clear();
        if (noDataSet || message.dataComplete) break;
    }
    command = std::move(message.command);
    dataSet = std::move(message.dataSet);
    contextId = message.contextId;
    return true;
}

} // namespace pacs
