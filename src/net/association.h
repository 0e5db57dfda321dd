#pragma once
// One DICOM association as a service-class user: the A-ASSOCIATE request we build, the answer we
// read, and the release. Used by one thread from associate() to release().

#include "net/socket_io.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pacs {

struct PresentationContext {
    uint8_t id = 0; // odd, in proposal order
    std::string abstractSyntax;
    std::string transferSyntax; // as the peer returned it; empty before the answer
    bool accepted = false;
};

struct ContextProposal {
    std::string abstractSyntax;
    std::vector<std::string> transferSyntaxes;
};

// How long the client waits; tests shorten them.
struct Timeouts {
    int connectMs = 10000;
    int idleMs = 30000;   // one read or write without a byte moving
    int releaseMs = 2000; // the peer's answer to our release request
    int operationMs = 0;  // the whole association from connect to release; 0: no limit
};

inline constexpr uint32_t kDefaultMaxPdu = 16384;

struct Association {
    Socket socket;
    uint32_t peerMaxPdu = kDefaultMaxPdu;
    std::vector<PresentationContext> contexts;
    Timeouts timeouts;
    // Set by the caller from another thread to end the association's waits within 100 ms.
    const std::atomic<bool>* cancel = nullptr;
};

// Verification and Study Root FIND; with retrieve also Study Root GET and the storage classes.
std::vector<ContextProposal> buildProposals(bool withRetrieve);

// The A-ASSOCIATE-RQ body; appends one unanswered context per proposal to contexts.
std::vector<uint8_t> encodeAssociateRq(std::string_view calledAe, std::string_view callingAe,
                                       std::span<const ContextProposal> proposals,
                                       std::vector<PresentationContext>& contexts);

// Applies an A-ASSOCIATE-AC body: accepted contexts with their transfer syntax, the peer's maximum
// PDU length. Items that run past the body end the walk; unknown context IDs change nothing.
void applyAssociateAc(std::span<const uint8_t> body, Association& association);

// Connects, proposes and reads the answer; false (and closed) on any failure or a rejection.
bool associate(Association& association, const std::string& host, uint16_t port, std::string_view calledAe,
               std::string_view callingAe, std::span<const ContextProposal> proposals);

// Asks the peer to release, waits briefly for its answer and closes; nothing when already closed.
// After a cancel or past the deadline it aborts instead.
void release(Association& association);

// Sends an A-ABORT without waiting and closes: the way out when the peer cannot be trusted to
// take part in a release (an oversized message, a cancel, the deadline).
void abortAssociation(Association& association);

// Index of the first accepted context for the abstract syntax, or -1.
int findContext(const Association& association, std::string_view abstractSyntax);

} // namespace pacs
