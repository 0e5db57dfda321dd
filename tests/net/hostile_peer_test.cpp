// Peers that try to hang or exhaust the client: endless streams, trickles, silence, a peer that stops
// reading or closes mid-message. Each must end within its limit with the process unharmed.

#include "fake_peer.h"
#include "net/dimse_message.h"
#include "net/identifier.h"
#include "net/one_shot.h"
#include "net/pdu.h"
#include "net/services.h"
#include "net/uids.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace pacs;
using namespace nettest;

namespace {

// Shared limits for the endless-stream and find-cap tests, loose enough for these tests to end
// well under their 10 s checks.
constexpr Timeouts kFast{2000, 2000, 300, 20000};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One PDV in a P-DATA-TF body.
std::vector<uint8_t> pdvBody(uint8_t contextId, uint8_t control, size_t size) {
    // The 4-byte PDV length covers the context ID and control bytes as well as the payload, hence
    // size + 2. For example, 16000 payload bytes give a length of 16002.
    return concat({be32(uint32_t(size + 2)), {contextId, control}, std::vector<uint8_t>(size, 'x')});
}

// Sends PDUs until the client hangs up.
void streamUntilClosed(PeerLink& link, const std::vector<uint8_t>& body) {
    // sendPdu fails only once the client has aborted or closed, so the loop ends when the client
    // gives up.
    while (link.sendPdu(kPDataTf, body)) {}
}

// A listener that never accepts: connections land in its queue and nobody reads what they send.
struct DeafListener {
    // The socket is created at member initialisation, before the constructor body binds it to a
    // kernel-chosen loopback port with a backlog of 1.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    uint16_t port = 0;
    DeafListener() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(fd, 1);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~DeafListener() { ::close(fd); }
};

} // namespace

TEST(EndlessStream, IsRefusedAtTheMessageCapAndTheAssociationAborted) {
    struct Case {
        const char* name;
        std::function<int(uint16_t port)> run;
        // After the request: what the peer streams without end.
        std::function<void(PeerLink&, uint8_t contextId)> stream;
    };
    // Control 0x01 marks each PDV as a command fragment that is not the last, so the client keeps
    // collecting one command until its cap stops it.
    const auto endlessCommand = [](PeerLink& link, uint8_t id) {
        streamUntilClosed(link, pdvBody(id, 0x01, 16000));
    };
    const Case cases[] = {
        {"echo answered by a command that never ends",
         [](uint16_t port) { return echoServer("127.0.0.1", port, "PEER", "", kFast); }, endlessCommand},
        {"get answered by a command that never ends",
         [](uint16_t port) { return getStudy("127.0.0.1", port, "PEER", "", "1.2.3", {}, kFast); },
         endlessCommand},
        {"find answered by a data set that never ends",
         [](uint16_t port) {
             std::vector<StudyRecord> studies;
             return findStudies("127.0.0.1", port, "PEER", "", "", "", "", studies, kFast);
         },
         [](PeerLink& link, uint8_t id) {
             // A valid pending response comes first, so the client then expects a data set.
             // Control 0x00 data-set fragments that are never last follow.
             link.sendMessage(id, findResponse(kStatusPending, true));
             streamUntilClosed(link, pdvBody(id, 0x00, 16000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer is destroyed at the end of each iteration and its destructor joins, so the
        // script must end once the client aborts.
        FakePeer peer([&](PeerLink& link) {
            PeerMessage rq;
            if (link.accept() && link.readMessage(rq)) c.stream(link, rq.contextId);
        });
        const auto start = Clock::now();
        EXPECT_EQ(c.run(peer.port()), kReceiveFailed);
        EXPECT_LT(secondsSince(start), 10.0);
    }
}

TEST(EndlessStream, FindAnswersEndAtTheirTotalCap) {
    // Each answer carries a 1 MiB patient name, so only a few answers fit under the total cap
    // before the client stops.
    const IdentifierElement name[] = {{kPatientName, std::string(1 << 20, 'A')}, {kStudyInstanceUid, "1.2"}};
    const std::vector<uint8_t> answer = encodeIdentifier(name);
    FakePeer peer([&](PeerLink& link) {
        PeerMessage rq;
        if (!link.accept() || !link.readMessage(rq)) return;
        while (link.sendMessage(rq.contextId, findResponse(kStatusPending, true), answer)) {}
    });
    std::vector<StudyRecord> studies;
    EXPECT_EQ(findStudies("127.0.0.1", peer.port(), "PEER", "", "", "", "", studies, kFast), kReceiveFailed);
    // Studies kept before the cap must not exceed it in total, and at least one must have been
    // kept.
    EXPECT_LE(studies.size() * answer.size(), kMaxFindAnswerBytes);
    EXPECT_GT(studies.size(), 0u);
}

TEST(SlowPeer, EndsAtTheIdleTimeOrTheOverallDeadline) {
    struct Case {
        const char* name;
        Timeouts timeouts;
        int byteEveryMs;
        double atLeast, atMost;
    };
    // The two cases differ only in their last Timeouts field and the byte rate. The trickle sends
    // a byte every 100 ms, faster than the 800 ms silence the first case waits through, so only
    // the overall limit can end it.
    const Case cases[] = {
        {"silent peer: idle time", {2000, 800, 300, 60000}, 0, 0.7, 4.0},
        {"trickling peer: each byte resets the idle time, the deadline does not",
         {2000, 800, 300, 1500},
         100,
         1.3,
         4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> done{false};
        FakePeer peer([&](PeerLink& link) {
            PeerMessage rq;
            if (!link.accept() || !link.readMessage(rq)) return;
            // A P-DATA-TF that announces a kilobyte and delivers it a byte at a time.
            const std::vector<uint8_t> header = {kPDataTf, 0, 0, 0, 0x04, 0};
            link.sendRaw(header);
            const uint8_t one = 0;
            // With byteEveryMs 0 nothing more is sent, and the loop only checks done every 20 ms.
            // The trickle loop also ends when sendRaw fails after the client gives up.
            while (!done && (c.byteEveryMs == 0 || link.sendRaw(std::span(&one, 1))))
                std::this_thread::sleep_for(std::chrono::milliseconds(c.byteEveryMs ? c.byteEveryMs : 20));
        });
        const auto start = Clock::now();
        EXPECT_EQ(echoServer("127.0.0.1", peer.port(), "PEER", "", c.timeouts), kReceiveFailed);
        const double took = secondsSince(start);
        // Set only after echoServer returns, so the script's loop exits and the peer's destructor
        // can join.
        done = true;
        EXPECT_GT(took, c.atLeast);
        EXPECT_LT(took, c.atMost);
    }
}

TEST(SlowPeer, PeerThatClosesMidMessageFailsAtOnce) {
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        if (!link.accept() || !link.readMessage(rq)) return;
        // The header announces 0x03E8 = 1000 bytes but only a 46-byte PDV follows. Then the script
        // returns, and the test expects failure within 3 s, well short of the 10 s in the second
        // Timeouts field.
        const auto partial = concat({{kPDataTf, 0, 0, 0, 0x03, 0xE8}, pdvBody(rq.contextId, 0x03, 40)});
        link.sendRaw(partial);
    });
    const auto start = Clock::now();
    EXPECT_EQ(echoServer("127.0.0.1", peer.port(), "PEER", "", {2000, 10000, 300, 60000}), kReceiveFailed);
    EXPECT_LT(secondsSince(start), 3.0);
}

TEST(SlowPeer, PeerThatStopsReadingTimesTheSendOut) {
    DeafListener deaf;
    IoLimits limits;
    limits.idleMs = 500;
    Socket s = connectTcp("127.0.0.1", deaf.port, 2000, limits);
    ASSERT_TRUE(s.valid());
    // 64 MiB is far more than the socket buffers absorb while nobody reads, so sendAll must block
    // until the 500 ms idle limit ends it.
    const std::vector<uint8_t> lots(size_t(64) << 20, 0);
    const auto start = Clock::now();
    EXPECT_FALSE(sendAll(s, lots));
    EXPECT_EQ(s.failure, IoFailure::TimedOut);
    EXPECT_GT(secondsSince(start), 0.4);
    EXPECT_LT(secondsSince(start), 4.0);
}

TEST(Cancel, EndsTheOperationWithinAFractionOfASecond) {
    struct Case {
        const char* name;
        bool peerAnswersConnect;
    };
    // In the first case the peer accepts and then waits silently. In the second the connect itself
    // never completes. Every limit passed is at least 2 s, so only the cancel flag can end either
    // case within 1.5 s.
    for (const Case& c : {Case{"while waiting for an answer", true}, Case{"while connecting", false}}) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cancel{false};
        std::unique_ptr<FakePeer> peer;
        std::unique_ptr<DeafListener> deaf;
        std::vector<int> fillers;
        uint16_t port = 0;
        if (c.peerAnswersConnect) {
            peer = std::make_unique<FakePeer>([](PeerLink& link) {
                PeerMessage rq;
                if (link.accept() && link.readMessage(rq)) link.waitForClose();
            });
            port = peer->port();
        } else {
            // A full queue drops further connection attempts, so the connect hangs.
            deaf = std::make_unique<DeafListener>();
            port = deaf->port;
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port);
            for (int i = 0; i < 4; ++i) {
                fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
                ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            }
            // Gives the four filler connections 100 ms to land in the listener's queue before the
            // timed connect.
            usleep(100000);
        }
        // The flag is raised after 300 ms, so the operation must take longer than 0.25 s and end
        // within 1.5 s of starting.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel = true;
        });
        const auto start = Clock::now();
        const int code = echoServer("127.0.0.1", port, "PEER", "", {10000, 10000, 2000, 60000}, &cancel);
        const double took = secondsSince(start);
        canceller.join();
        for (int f : fillers) ::close(f);
        EXPECT_EQ(code, kCancelled);
        EXPECT_GT(took, 0.25);
        EXPECT_LT(took, 1.5);
    }
}
