/*
 * Builds a scripted DICOM peer on loopback for network tests. FakePeer binds a listening socket to
 * an ephemeral loopback port and runs the test's script on a background thread, once per accepted
 * connection, in order. Each connection is wrapped in a PeerLink, which wraps the client library's
 * own PDU and message functions on a server-side Association. PeerLink::accept answers the
 * client's A-ASSOCIATE-RQ and records the proposed presentation contexts, so it must run before
 * contextFor, readMessage or sendMessage. The free functions build the command sets that scripts
 * send back.
 */
#include "fake_peer.h"

#include "dicom/byte_order.h"
#include "net/dimse_message.h"
#include "net/pdu.h"
#include "net/uids.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

using namespace pacs;

namespace {

// Bounds both each socket read or write of a PeerLink and the wait for the next connection, so a
// client that never arrives or goes silent ends the script within 10 s.
constexpr int kPeerTimeoutMs = 10000;

// Encodes one association item: the type byte, a zero reserved byte, a 16-bit big-endian length,
// then the value. For example, type 0x30 with value "abc" gives {0x30, 0, 0, 3, 'a', 'b', 'c'}.
std::vector<uint8_t> item(uint8_t type, std::span<const uint8_t> value) {
    std::vector<uint8_t> out(4 + value.size(), 0);
    out[0] = type;
    vel::patchU16be(out, 2, uint16_t(value.size()));
    std::copy(value.begin(), value.end(), out.begin() + 4);
    return out;
}

std::vector<uint8_t> textItem(uint8_t type, std::string_view text) {
    return item(type, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Visits each item in a run of items, passing its type and value. It stops without reporting
// anything when fewer than 4 bytes remain or when an item's stated length runs past the end, so a
// truncated request just yields fewer items.
template <typename Visit> void walkItems(std::span<const uint8_t> bytes, Visit&& visit) {
    while (bytes.size() >= 4) {
        const uint16_t n = vel::getU16be(bytes.data() + 2);
        if (n > bytes.size() - 4) return;
        visit(bytes[0], bytes.subspan(4, n));
        bytes = bytes.subspan(4 + n);
    }
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

// The idle limit goes on the socket before any read, so every later read or write by the script is
// bounded by kPeerTimeoutMs.
PeerLink::PeerLink(Socket socket) {
    association_.socket = std::move(socket);
    association_.socket.limits.idleMs = kPeerTimeoutMs;
}

bool PeerLink::readPdu(uint8_t& type, std::vector<uint8_t>& body) {
    return receivePdu(association_.socket, type, body);
}

bool PeerLink::sendPdu(uint8_t type, std::span<const uint8_t> body) {
    return pacs::sendPdu(association_.socket, type, body);
}

bool PeerLink::sendRaw(std::span<const uint8_t> bytes) { return sendAll(association_.socket, bytes); }

bool PeerLink::sendText(std::string_view text) {
    return sendRaw(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Reads one byte at a time so nothing after the blank line is consumed, leaving any request body
// for the script to read. At 65536 bytes it gives up and returns the head read so far, which then
// lacks the blank line.
std::string PeerLink::readRequestHead() {
    std::string head;
    uint8_t c = 0;
    while (head.size() < 65536 && !head.ends_with("\r\n\r\n")) {
        if (!receiveExact(association_.socket, std::span(&c, 1))) return {};
        head += char(c);
    }
    return head;
}

bool PeerLink::accept(const AcceptPolicy& policy) {
    uint8_t type = 0;
    std::vector<uint8_t> rq;
    // A request shorter than the 68-byte fixed part, or any other PDU type, ends the association
    // attempt without an answer.
    if (!readPdu(type, rq) || type != kAssociateRq || rq.size() < 68) return false;
    // The called AE title sits at offsets 4 to 20 of the fixed part and the calling AE title at 20
    // to 36. Both are kept with their padding.
    calledAe.assign(rq.begin() + 4, rq.begin() + 20);
    callingAe.assign(rq.begin() + 20, rq.begin() + 36);
    // The AC starts as a copy of the request's fixed part, so it echoes the AE fields as the
    // client sent them.
    std::vector<uint8_t> ac(rq.begin(), rq.begin() + 68);
    const auto app = textItem(0x10, kApplicationContextUid);
    ac.insert(ac.end(), app.begin(), app.end());
    // Only type 0x20 items of at least 4 bytes are answered. The first value byte is the context
    // ID, and its sub-items start after the 4-byte header.
    walkItems(std::span(rq).subspan(68), [&](uint8_t t, std::span<const uint8_t> value) {
        if (t != 0x20 || value.size() < 4) return;
        PresentationContext pc{value[0], {}, {}, false};
        // When a context lists more than one 0x30 sub-item, the last one sets the abstract syntax.
        walkItems(value.subspan(4), [&](uint8_t sub, std::span<const uint8_t> v) {
            if (sub == 0x30) pc.abstractSyntax.assign(v.begin(), v.end());
        });
        const bool reject = contains(policy.rejected, pc.abstractSyntax);
        pc.accepted = !reject;
        // A rejected context still gets a transfer syntax sub-item in its answer, and syntaxes not
        // listed in explicitLe get Implicit VR Little Endian.
        pc.transferSyntax = contains(policy.explicitLe, pc.abstractSyntax)
                                ? std::string(kExplicitVrLittleEndian)
                                : std::string(kImplicitVrLittleEndian);
        std::vector<uint8_t> answer{pc.id, 0, uint8_t(reject ? 3 : 0), 0};
        const auto ts = textItem(0x40, pc.transferSyntax);
        answer.insert(answer.end(), ts.begin(), ts.end());
        const auto it = item(0x21, answer);
        ac.insert(ac.end(), it.begin(), it.end());
        // Rejected contexts are recorded too, so contextFor also returns their IDs.
        association_.contexts.push_back(pc);
    });
    // A user information item is always sent; with maxPdu set to nullopt it is empty instead of
    // holding a 0x51 sub-item.
    std::vector<uint8_t> user;
    if (policy.maxPdu) {
        std::vector<uint8_t> v;
        vel::putU32be(v, *policy.maxPdu);
        user = item(0x51, v);
    }
    const auto info = item(0x50, user);
    ac.insert(ac.end(), info.begin(), info.end());
    return sendPdu(kAssociateAc, ac);
}

bool PeerLink::readMessage(PeerMessage& out) {
    std::vector<uint8_t> command;
    if (!receiveMessage(association_, 0, command, out.dataSet, out.contextId)) return false;
    out.command = decodeCommand(command);
    return true;
}

bool PeerLink::sendMessage(uint8_t contextId, const std::vector<CommandElement>& command,
                           std::span<const uint8_t> dataSet) {
    return pacs::sendMessage(association_, contextId, encodeCommand(command), dataSet);
}

// Returns the first recorded context with that abstract syntax. 0 works as "none" because it is
// never a valid presentation context ID.
uint8_t PeerLink::contextFor(std::string_view abstractSyntax) const {
    for (const PresentationContext& pc : association_.contexts)
        if (pc.abstractSyntax == abstractSyntax) return pc.id;
    return 0;
}

// Any PDUs other than A-RELEASE-RQ are read and dropped. Returns false when reading fails, for
// example on close or idle timeout, before a release request arrives.
bool PeerLink::answerRelease() {
    uint8_t type = 0;
    std::vector<uint8_t> body;
    while (readPdu(type, body))
        if (type == kReleaseRq) {
            // The A-RELEASE-RP body is four reserved zero bytes.
            const uint8_t rp[4] = {0, 0, 0, 0};
            return sendPdu(kReleaseRp, rp);
        }
    return false;
}

// Drains and discards PDUs until a read fails, which happens when the client closes or the idle
// limit passes.
void PeerLink::waitForClose() {
    uint8_t type = 0;
    std::vector<uint8_t> body;
    while (readPdu(type, body)) {}
}

FakePeer::FakePeer(std::function<void(PeerLink&)> script, Family family, int connections) {
    const int domain = family == kIPv4 ? AF_INET : AF_INET6;
    listenFd_ = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, so bind picks a free port, and getsockname reads it back
    // into addr.
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (family == kIPv4) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    }
    // On any setup failure the descriptor is closed and set to -1 and no thread starts, so
    // listening() is false and port() stays 0.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(family == kIPv4 ? reinterpret_cast<sockaddr_in*>(&addr)->sin_port
                                  : reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    // Connections are served one after another on this single thread. If none arrives within
    // kPeerTimeoutMs, the thread ends early so the destructor's join cannot hang.
    thread_ = std::thread([this, connections, script = std::move(script)] {
        for (int i = 0; i < connections; ++i) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, kPeerTimeoutMs) <= 0) return;
            PeerLink link{Socket(::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC))};
            script(link);
        }
    });
}

// The thread is joined before the listening socket is closed, so it never polls or accepts on a
// closed descriptor.
FakePeer::~FakePeer() {
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// The field parameter lets a script answer with any command field, and a missing status omits the
// Status element. Every response here answers message ID 1.
std::vector<CommandElement> echoResponse(uint16_t field, std::optional<uint16_t> status) {
    std::vector<CommandElement> out = {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(kVerificationUid)},
        {kCommandField, CommandElement::US, field, {}},
        {kMessageIdBeingRespondedTo, CommandElement::US, 1, {}},
        {kCommandDataSetType, CommandElement::US, kNoDataSet, {}},
    };
    if (status) out.push_back({kStatus, CommandElement::US, *status, {}});
    return out;
}

// withDataSet sets only the data set type flag; the caller must send the data set itself.
std::vector<CommandElement> findResponse(uint16_t status, bool withDataSet) {
    return {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(kStudyRootFindUid)},
        {kCommandField, CommandElement::US, kCFindRsp, {}},
        {kMessageIdBeingRespondedTo, CommandElement::US, 1, {}},
        {kCommandDataSetType, CommandElement::US, withDataSet ? kDataSetPresent : kNoDataSet, {}},
        {kStatus, CommandElement::US, status, {}},
    };
}

// Status and remaining sub-operations are each optional, so scripts can send responses that lack
// either one.
std::vector<CommandElement> getResponse(std::optional<uint16_t> status, std::optional<uint16_t> remaining) {
    std::vector<CommandElement> out = {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(kStudyRootGetUid)},
        {kCommandField, CommandElement::US, kCGetRsp, {}},
        {kMessageIdBeingRespondedTo, CommandElement::US, 1, {}},
        {kCommandDataSetType, CommandElement::US, kNoDataSet, {}},
    };
    if (status) out.push_back({kStatus, CommandElement::US, *status, {}});
    if (remaining) out.push_back({kRemainingSuboperations, CommandElement::US, *remaining, {}});
    return out;
}

// Priority is 0, and the data set type always says a data set follows.
std::vector<CommandElement> storeRequest(std::string_view sopClass, std::string_view sopInstance,
                                         uint16_t messageId) {
    return {
        {kAffectedSopClassUid, CommandElement::Text, 0, std::string(sopClass)},
        {kCommandField, CommandElement::US, kCStoreRq, {}},
        {kMessageId, CommandElement::US, messageId, {}},
        {kPriority, CommandElement::US, 0, {}},
        {kCommandDataSetType, CommandElement::US, kDataSetPresent, {}},
        {kAffectedSopInstanceUid, CommandElement::Text, 0, std::string(sopInstance)},
    };
}

} // namespace nettest
