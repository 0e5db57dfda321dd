#pragma once
// A scripted DICOM peer on loopback for fault tests: a thread that accepts one connection and runs
// the test's script against it.

#include "net/association.h"
#include "net/command_set.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct PeerMessage {
    pacs::CommandSet command;
    std::vector<uint8_t> dataSet;
    uint8_t contextId = 0;
};

// How the peer answers an A-ASSOCIATE-RQ.
struct AcceptPolicy {
    std::optional<uint32_t> maxPdu = 16384; // nullopt: no maximum-length sub-item
    std::vector<std::string> rejected;      // abstract syntaxes answered with result 3
    std::vector<std::string> explicitLe;    // abstract syntaxes accepted with Explicit VR Little Endian
};

// The server side of one connection.
class PeerLink {
  public:
    explicit PeerLink(pacs::Socket socket);

    bool readPdu(uint8_t& type, std::vector<uint8_t>& body);
    bool sendPdu(uint8_t type, std::span<const uint8_t> body);
    bool sendRaw(std::span<const uint8_t> bytes);
    bool sendText(std::string_view text);
    // Reads an HTTP request head (up to the blank line); empty when none came.
    std::string readRequestHead();

    // Reads the A-ASSOCIATE-RQ and answers with an AC built from the policy.
    bool accept(const AcceptPolicy& policy = {});
    bool readMessage(PeerMessage& out);
    bool sendMessage(uint8_t contextId, const std::vector<pacs::CommandElement>& command,
                     std::span<const uint8_t> dataSet = {});
    // The ID of the context proposed for an abstract syntax, 0 when none was.
    uint8_t contextFor(std::string_view abstractSyntax) const;
    // Waits for the client's A-RELEASE-RQ and answers it.
    bool answerRelease();
    // Waits until the client closes the connection.
    void waitForClose();

    // The called and calling AE fields of the request as sent (16 bytes each).
    std::string calledAe, callingAe;
    const pacs::Association& association() const { return association_; }

  private:
    pacs::Association association_;
};

class FakePeer {
  public:
    enum Family { kIPv4, kIPv6 };
    // Runs the script for each of the first `connections` connections, one after another.
    explicit FakePeer(std::function<void(PeerLink&)> script, Family family = kIPv4, int connections = 1);
    ~FakePeer();
    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    uint16_t port() const { return port_; }
    bool listening() const { return listenFd_ >= 0; }

  private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Command sets of the answers a peer sends.
std::vector<pacs::CommandElement> echoResponse(uint16_t field, std::optional<uint16_t> status);
std::vector<pacs::CommandElement> findResponse(uint16_t status, bool withDataSet);
std::vector<pacs::CommandElement> getResponse(std::optional<uint16_t> status,
                                              std::optional<uint16_t> remaining);
std::vector<pacs::CommandElement> storeRequest(std::string_view sopClass, std::string_view sopInstance,
                                               uint16_t messageId);

} // namespace nettest
