#pragma once
// DIMSE messages over an association: a command set and an optional data set, cut into PDVs and
// carried in P-DATA-TF PDUs.

#include "net/association.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pacs {

// The P-DATA-TF bodies that carry one message: PDVs of at most the fragment size the peer's maximum
// PDU length allows, command PDVs first, as many whole PDVs per PDU as the peer accepts.
std::vector<std::vector<uint8_t>> encodeMessagePdus(uint32_t peerMaxPdu, uint8_t contextId,
                                                    std::span<const uint8_t> command,
                                                    std::span<const uint8_t> dataSet);

// Caps on one message gathered across PDUs, whatever the peer announces: a command set is a few
// hundred bytes, a query answer a few kilobytes, a data set one object.
inline constexpr size_t kMaxCommandLength = size_t(64) << 10;
inline constexpr size_t kMaxQueryAnswerLength = size_t(4) << 20;
inline constexpr size_t kMaxObjectLength = size_t(1) << 30;

// A message being gathered from the PDVs of one or more P-DATA-TF PDUs.
struct MessageAssembly {
    std::vector<uint8_t> command;
    std::vector<uint8_t> dataSet;
    bool commandComplete = false;
    bool dataComplete = false;
    uint8_t contextId = 0;
    size_t maxDataSet = kMaxObjectLength;
    bool tooLarge = false; // a PDV would have taken the command or data set past its cap
};

// Takes the PDVs of one P-DATA-TF body meant for expectedContextId (0: any accepted context);
// false when a PDV length is below 2 or runs past the body, or when the message grows past its caps.
bool takePdvs(std::span<const uint8_t> body, const Association& association, uint8_t expectedContextId,
              MessageAssembly& message);

bool sendMessage(Association& association, uint8_t contextId, std::span<const uint8_t> command,
                 std::span<const uint8_t> dataSet = {});

// Reads PDUs until a whole message has arrived; false on a receive failure, a malformed PDV, or a
// release request or abort from the peer. A message past its caps (maxDataSet for the data set) is
// refused and the association aborted.
bool receiveMessage(Association& association, uint8_t expectedContextId, std::vector<uint8_t>& command,
                    std::vector<uint8_t>& dataSet, uint8_t& contextId, size_t maxDataSet = kMaxObjectLength);

} // namespace pacs
