/*
 * Drives the association layer against FakePeer, a scripted DICOM peer on loopback, to check how
 * it fails. The cases cover oversized PDU lengths, a peer that stops answering, rejected
 * associations and rejected presentation contexts, an IPv6-only listener, and connects that hang
 * or find no listener. Each test starts a peer with a script for one association and connects
 * through connectTo or a one-shot call. It then checks the returned code and, where timing
 * matters, the elapsed seconds against loose bounds.
 */
#include "fake_peer.h"
#include "net/one_shot.h"
#include "net/pdu.h"
#include "net/services.h"
#include "net/uids.h"
#include "net_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace pacs;
using namespace nettest;
using Clock = std::chrono::steady_clock;

namespace {

// Timeouts used by connectTo by default and by the one-shot calls; tests that time a wait pass
// their own values.
constexpr Timeouts kFast{2000, 2000, 300, 20000};

// Opens an association with titles PEER and VELDOR, adding the retrieve proposals when
// withRetrieve is set. On failure the socket is left invalid, which callers check.
Association connectTo(const FakePeer& peer, bool withRetrieve, Timeouts timeouts = kFast) {
    Association a;
    a.timeouts = timeouts;
    associate(a, "127.0.0.1", peer.port(), "PEER", "VELDOR", buildProposals(withRetrieve));
    return a;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

TEST(PduHeader, RefusesBodiesAbove64MiB) {
    struct Case {
        const char* name;
        uint8_t length[4];
        bool ok;
    };
    // The length is the last four header bytes, big-endian. 04 00 00 00 is 67108864 bytes, exactly
    // 64 MiB, and is the largest accepted; one byte more is refused, as is the 32-bit maximum.
    const Case cases[] = {
        {"empty body", {0, 0, 0, 0}, true},
        {"exactly 64 MiB", {0x04, 0, 0, 0}, true},
        {"one byte more", {0x04, 0, 0, 1}, false},
        {"4 GiB", {0xFF, 0xFF, 0xFF, 0xFF}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six-byte header: type 0x04, a reserved byte, then the four length bytes.
        const uint8_t raw[6] = {0x04, 0, c.length[0], c.length[1], c.length[2], c.length[3]};
        PduHeader h;
        EXPECT_EQ(decodePduHeader(raw, h), c.ok);
    }
}

TEST(StalledPeer, ReceiveTimesOutWithCodeMinus3) {
    // The peer accepts, reads the echo request and never answers, holding the connection open.
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        if (link.accept() && link.readMessage(rq)) link.waitForClose();
    });
    // With these timeouts the echo must fail after 0.8 to 5 seconds, so a timer bounds the wait.
    Association a = connectTo(peer, false, {2000, 1000, 300});
    ASSERT_TRUE(a.socket.valid());
    const auto start = Clock::now();
    EXPECT_EQ(echo(a, kVerificationUid), kReceiveFailed);
    EXPECT_GT(secondsSince(start), 0.8);
    EXPECT_LT(secondsSince(start), 5.0);
    release(a);
    // release closes the socket even after a failed operation.
    EXPECT_FALSE(a.socket.valid());
}

TEST(OversizedPdu, IsRefusedWithoutWaitingForItsBody) {
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        if (!link.accept() || !link.readMessage(rq)) return;
        // The header claims 64 MiB plus one byte, only four body bytes follow, and then the peer
        // waits. The client therefore has to reject the PDU from the header alone.
        const uint8_t header[] = {0x04, 0, 0x04, 0, 0, 0x01, 0, 0, 0, 0};
        link.sendRaw(header);
        link.waitForClose();
    });
    // The second timeout here is 10000 ms, so finishing under 5 s shows the refusal did not wait
    // for a body.
    Association a = connectTo(peer, false, {2000, 10000, 300});
    ASSERT_TRUE(a.socket.valid());
    const auto start = Clock::now();
    EXPECT_EQ(echo(a, kVerificationUid), kReceiveFailed);
    EXPECT_LT(secondsSince(start), 5.0);
    release(a);
}

TEST(OversizedPdu, InTheAssociateAnswerFailsTheAssociation) {
    FakePeer peer([](PeerLink& link) {
        uint8_t type = 0;
        std::vector<uint8_t> rq;
        if (!link.readPdu(type, rq)) return;
        // An associate answer whose header claims 0x7FFFFFFF bytes ends the association, leaving
        // the socket invalid.
        const uint8_t header[] = {0x02, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 1};
        link.sendRaw(header);
        link.waitForClose();
    });
    Association a = connectTo(peer, false);
    EXPECT_FALSE(a.socket.valid());
}

TEST(AssociateRejected, OneShotOperationsReturnMinus1000) {
    FakePeer peer([](PeerLink& link) {
        uint8_t type = 0;
        std::vector<uint8_t> rq;
        if (!link.readPdu(type, rq)) return;
        const uint8_t rj[4] = {0, 1, 1, 7}; // rejected permanently: called AE title not recognised
        link.sendPdu(kAssociateRj, rj);
        link.waitForClose();
    });
    // One-shot calls turn a refused association into kAssociationFailed rather than a service
    // status.
    EXPECT_EQ(echoServer("127.0.0.1", peer.port(), "WRONG", "", kFast), kAssociationFailed);
}

TEST(RejectedContext, ServiceNeedingItReturnsMinus1) {
    struct Case {
        const char* name;
        std::string rejected;
        bool withRetrieve;
        std::function<int(Association&)> run;
    };
    const Case cases[] = {
        {"echo", std::string(kVerificationUid), false,
         [](Association& a) { return echo(a, kVerificationUid); }},
        {"find", std::string(kStudyRootFindUid), false,
         [](Association& a) { return find(a, kStudyRootFindUid, "", "", "", nullptr); }},
        {"get", std::string(kStudyRootGetUid), true,
         [](Association& a) { return get(a, kStudyRootGetUid, "1.2.3", {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePeer peer([&](PeerLink& link) {
            AcceptPolicy policy;
            // The peer rejects only the context the service needs and then only answers the
            // release. The service finds no accepted context for its class and returns kNoContext.
            policy.rejected = {c.rejected};
            if (link.accept(policy)) link.answerRelease();
        });
        // get needs the retrieve proposals so that its context is offered at all.
        Association a = connectTo(peer, c.withRetrieve);
        ASSERT_TRUE(a.socket.valid());
        EXPECT_EQ(c.run(a), kNoContext);
        release(a);
    }
}

TEST(Connect, ReachesAnIPv6OnlyPeer) {
    for (const char* host : {"::1"}) {
        SCOPED_TRACE(host);
        FakePeer peer(
            [](PeerLink& link) {
                PeerMessage rq;
                if (link.accept() && link.readMessage(rq)) {
                    link.sendMessage(rq.contextId, echoResponse(kCEchoRsp, 0));
                    link.answerRelease();
                }
            },
            FakePeer::kIPv6);
        // Machines without an IPv6 loopback skip this test rather than fail it.
        if (!peer.listening()) GTEST_SKIP() << "no IPv6 loopback here";
        EXPECT_EQ(echoServer(host, peer.port(), "PEER", "", kFast), kOk);
    }
}

TEST(Connect, GivesUpAfterTheConnectTimeout) {
    // A listener whose queue is full drops further connection attempts, so they hang until our time-out.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a port; getsockname below reads the chosen one back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len), 0);
    // A backlog of 0 keeps the queue as short as the system allows, so the four non-blocking
    // connects below fill it.
    ASSERT_EQ(::listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), len);
        fillers.push_back(s);
    }
    // The pause lets the filler connections reach the queue before the timed connect starts.
    usleep(100000);
    const auto start = Clock::now();
    // The connect is given 500 ms and must fail after more than 0.4 s and well under 3 s.
    const Socket s = connectTcp("127.0.0.1", ntohs(addr.sin_port), 500);
    const double took = secondsSince(start);
    // The fillers stay open until after the measurement so the queue is full while connectTcp
    // waits.
    for (int f : fillers) ::close(f);
    ::close(listener);
    EXPECT_FALSE(s.valid());
    EXPECT_GT(took, 0.4);
    EXPECT_LT(took, 3.0);
}

TEST(Connect, NothingListeningFailsAtOnce) {
    // Nothing listens on the port from freePort, so the one-shot echo reports an association
    // failure.
    EXPECT_EQ(echoServer("127.0.0.1", freePort(), "X", "", kFast), kAssociationFailed);
}
