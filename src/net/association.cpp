/*
 * Builds and reads the A-ASSOCIATE exchange of a DICOM association, then ends it.
 * encodeAssociateRq writes the request from the proposals and records one unanswered context per
 * proposal. associate sends it over a new socket and passes the peer's answer to applyAssociateAc,
 * which marks contexts accepted and reads the peer's maximum PDU length. release or
 * abortAssociation closes the association, and findContext finds the accepted context that a later
 * message must use. Items are written with a zero length that is patched once their contents are
 * in place.
 */
#include "net/association.h"

#include "dicom/byte_order.h"
#include "net/pdu.h"
#include "net/uids.h"

#include <algorithm>

namespace pacs {

namespace {

enum ItemType : uint8_t {
    kApplicationContextItem = 0x10,
    kPresentationContextRqItem = 0x20,
    kPresentationContextAcItem = 0x21,
    kAbstractSyntaxItem = 0x30,
    kTransferSyntaxItem = 0x40,
    kUserInformationItem = 0x50,
    kMaxLengthItem = 0x51,
    kImplementationClassItem = 0x52,
    kRoleSelectionItem = 0x54,
    kImplementationVersionItem = 0x55,
};

constexpr uint16_t kProtocolVersion = 0x0001;
constexpr size_t kAeTitleLength = 16;
// 2 bytes version, 2 reserved, 16 called AE, 16 calling AE and 32 reserved: the same fixed fields
// encodeAssociateRq writes, so the answer's variable items start at offset 68.
constexpr size_t kAcFixedFields = 68;
constexpr size_t kItemHeader = 4;
constexpr uint32_t kOurMaxPdu = 16384;

// An AE title takes exactly 16 bytes: a longer one is cut, a shorter one is padded with spaces, so
// "PACS" is followed by 12 spaces.
void putAeTitle(std::vector<uint8_t>& out, std::string_view ae) {
    const std::string_view cut = ae.substr(0, kAeTitleLength);
    out.insert(out.end(), cut.begin(), cut.end());
    out.resize(out.size() + kAeTitleLength - cut.size(), ' ');
}

// Writes an item header with a zero length and returns where the length goes.
size_t beginItem(std::vector<uint8_t>& out, uint8_t type) {
    out.push_back(type);
    out.push_back(0);
    const size_t at = out.size();
    vel::putU16be(out, 0);
    return at;
}

// The length counts only the bytes after the two-byte length field, hence size minus that field's
// position minus 2.
void endItem(std::vector<uint8_t>& out, size_t lengthAt) {
    vel::patchU16be(out, lengthAt, uint16_t(out.size() - lengthAt - 2));
}

void putTextItem(std::vector<uint8_t>& out, uint8_t type, std::string_view text) {
    const size_t at = beginItem(out, type);
    out.insert(out.end(), text.begin(), text.end());
    endItem(out, at);
}

// The item nests the max-length sub-item, one role-selection sub-item for each storage-class
// proposal, and the implementation class and version; other proposals get no role item.
void putUserInformation(std::vector<uint8_t>& out, std::span<const ContextProposal> proposals) {
    const size_t at = beginItem(out, kUserInformationItem);
    const size_t maxAt = beginItem(out, kMaxLengthItem);
    vel::putU32be(out, kOurMaxPdu);
    endItem(out, maxAt);
    for (const ContextProposal& p : proposals) {
        if (!p.abstractSyntax.starts_with(kStoragePrefix)) continue;
        const size_t roleAt = beginItem(out, kRoleSelectionItem);
        vel::putU16be(out, uint16_t(p.abstractSyntax.size()));
        out.insert(out.end(), p.abstractSyntax.begin(), p.abstractSyntax.end());
        out.push_back(0x01); // SCU role
        out.push_back(0x01); // SCP role: the peer may send C-STORE back during C-GET
        endItem(out, roleAt);
    }
    putTextItem(out, kImplementationClassItem, kImplementationClassUid);
    putTextItem(out, kImplementationVersionItem, kImplementationVersionName);
    endItem(out, at);
}

// Calls visit(type, value) for each item of bytes, stopping at one that runs past the end.
template <typename Visit> void walkItems(std::span<const uint8_t> bytes, Visit&& visit) {
    while (bytes.size() >= kItemHeader) {
        const uint16_t length = vel::getU16be(bytes.data() + 2);
        // Subtracting the header cannot underflow, because the loop condition guarantees at least
        // four bytes remain.
        if (length > bytes.size() - kItemHeader) return;
        visit(bytes[0], bytes.subspan(kItemHeader, length));
        bytes = bytes.subspan(kItemHeader + length);
    }
}

// The answer's first byte is the context ID and its third byte is the result, and only a zero
// result counts as accepted. Only the first context with that ID is updated, and an unknown ID
// changes nothing.
void applyContextAnswer(std::span<const uint8_t> value, Association& a) {
    if (value.size() < 4) return;
    for (PresentationContext& pc : a.contexts) {
        if (pc.id != value[0]) continue;
        pc.accepted = value[2] == 0;
        walkItems(value.subspan(4), [&](uint8_t type, std::span<const uint8_t> sub) {
            if (type == kTransferSyntaxItem) pc.transferSyntax.assign(sub.begin(), sub.end());
        });
        return;
    }
}

void applyUserInformation(std::span<const uint8_t> value, Association& a) {
    walkItems(value, [&](uint8_t type, std::span<const uint8_t> sub) {
        // A max-length sub-item of any size other than four bytes is skipped, which leaves
        // peerMaxPdu unchanged.
        if (type == kMaxLengthItem && sub.size() == 4) a.peerMaxPdu = vel::getU32be(sub.data());
    });
}

} // namespace

// Verification gets both little-endian syntaxes and FIND gets only implicit; without retrieve the
// list stops at these two.
std::vector<ContextProposal> buildProposals(bool withRetrieve) {
    const std::string implicitLe(kImplicitVrLittleEndian), explicitLe(kExplicitVrLittleEndian);
    std::vector<ContextProposal> out{
        {std::string(kVerificationUid), {implicitLe, explicitLe}},
        {std::string(kStudyRootFindUid), {implicitLe}},
    };
    if (!withRetrieve) return out;
    out.push_back({std::string(kStudyRootGetUid), {implicitLe}});
    for (std::string_view uid : kStorageClasses) out.push_back({std::string(uid), {implicitLe, explicitLe}});
    return out;
}

std::vector<uint8_t> encodeAssociateRq(std::string_view calledAe, std::string_view callingAe,
                                       std::span<const ContextProposal> proposals,
                                       std::vector<PresentationContext>& contexts) {
    std::vector<uint8_t> out;
    vel::putU16be(out, kProtocolVersion);
    vel::putU16be(out, 0);
    putAeTitle(out, calledAe);
    putAeTitle(out, callingAe);
    out.resize(out.size() + 32, 0);
    putTextItem(out, kApplicationContextItem, kApplicationContextUid);
    // Context IDs are odd and rise by two in proposal order (1, 3, 5, ...), so the ID in the
    // answer maps back to the proposal that made it.
    uint8_t id = 1;
    for (const ContextProposal& p : proposals) {
        const size_t at = beginItem(out, kPresentationContextRqItem);
        out.insert(out.end(), {id, 0, 0, 0});
        putTextItem(out, kAbstractSyntaxItem, p.abstractSyntax);
        for (const std::string& ts : p.transferSyntaxes) putTextItem(out, kTransferSyntaxItem, ts);
        endItem(out, at);
        contexts.push_back({id, p.abstractSyntax, {}, false});
        id = uint8_t(id + 2);
    }
    putUserInformation(out, proposals);
    return out;
}

void applyAssociateAc(std::span<const uint8_t> body, Association& association) {
    if (body.size() < kAcFixedFields) return;
    walkItems(body.subspan(kAcFixedFields), [&](uint8_t type, std::span<const uint8_t> value) {
        if (type == kPresentationContextAcItem) applyContextAnswer(value, association);
        if (type == kUserInformationItem) applyUserInformation(value, association);
    });
}

bool associate(Association& association, const std::string& host, uint16_t port, std::string_view calledAe,
               std::string_view callingAe, std::span<const ContextProposal> proposals) {
    Association& a = association;
    // Closes any socket left from an earlier association, so one Association can be reused; the
    // peer limit and the contexts are then reset before the new request fills them.
    release(a);
    a.peerMaxPdu = kDefaultMaxPdu;
    a.contexts.clear();
    // Without operationMs the deadline stays at the clock's maximum, so only the connect and idle
    // timeouts apply.
    IoLimits limits{a.timeouts.idleMs, Clock::time_point::max(), a.cancel};
    if (a.timeouts.operationMs > 0)
        limits.deadline = Clock::now() + std::chrono::milliseconds(a.timeouts.operationMs);
    a.socket = connectTcp(host, port, a.timeouts.connectMs, limits);
    if (!a.socket.valid()) return false;
    const std::vector<uint8_t> rq = encodeAssociateRq(calledAe, callingAe, proposals, a.contexts);
    uint8_t type = 0;
    std::vector<uint8_t> answer;
    // Any answer other than A-ASSOCIATE-AC, a rejection included, ends here, and release closes
    // the socket.
    if (!sendPdu(a.socket, kAssociateRq, rq) || !receivePdu(a.socket, type, answer) || type != kAssociateAc) {
        release(a);
        return false;
    }
    applyAssociateAc(answer, a);
    return true;
}

void release(Association& association) {
    Socket& s = association.socket;
    if (!s.valid()) return;
    // A cancelled or expired association skips the polite exchange, which would wait on the peer.
    if ((s.limits.cancel && s.limits.cancel->load()) || Clock::now() >= s.limits.deadline) {
        abortAssociation(association);
        return;
    }
    const uint8_t body[4] = {0, 0, 0, 0};
    sendPdu(s, kReleaseRq, body);
    // The answer is a courtesy: the release takes releaseMs at most, however the peer trickles.
    s.limits.idleMs = association.timeouts.releaseMs;
    s.limits.deadline =
        std::min(s.limits.deadline, Clock::now() + std::chrono::milliseconds(association.timeouts.releaseMs));
    uint8_t type = 0;
    std::vector<uint8_t> ignored;
    // The socket is closed after this, whether an answer arrives or releaseMs runs out.
    receivePdu(s, type, ignored);
    s.close();
}

void abortAssociation(Association& association) {
    Socket& s = association.socket;
    if (!s.valid()) return;
    // Reserved, reserved, source 0 (service user), reason 0 (not specified).
    const uint8_t pdu[kPduHeaderSize + 4] = {kAbort, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    sendNow(s, pdu);
    s.close();
}

// Returns an index into contexts, not the context ID; the ID is contexts[i].id.
int findContext(const Association& association, std::string_view abstractSyntax) {
    for (size_t i = 0; i < association.contexts.size(); ++i) {
        const PresentationContext& pc = association.contexts[i];
        if (pc.accepted && pc.abstractSyntax == abstractSyntax) return int(i);
    }
    return -1;
}

} // namespace pacs
