#pragma once
// The few socket operations the DICOM client needs, behind one small interface so the rest of the
// network layer never sees the platform's socket API. Every wait is bounded: by an idle time-out
// for each read or write, by the operation's overall deadline, and by the caller's cancel flag.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pacs {

using Clock = std::chrono::steady_clock;

// What ends a wait on the socket besides the peer.
struct IoLimits {
    int idleMs = 30000; // without a byte moving
    Clock::time_point deadline = Clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr; // set from another thread; polled every 100 ms
};

// Why the last read or write of a socket failed.
enum class IoFailure { None, Closed, TimedOut, Deadline, Cancelled, Error };

// One connected TCP stream, non-blocking underneath; closes itself when destroyed. Move-only.
class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    IoLimits limits;
    // Set by sendAll and receiveExact when they fail.
    mutable IoFailure failure = IoFailure::None;

  private:
    int release();
    int fd_ = -1;
};

// Resolves host and port (IPv4 and IPv6) and connects to each address in turn until one answers
// within timeoutMs, never past the limits' deadline or cancel; an invalid socket when none does.
Socket connectTcp(const std::string& host, uint16_t port, int timeoutMs, const IoLimits& limits = {});

// Sends every byte; false on any error, a closed peer or a limit (never raises SIGPIPE).
bool sendAll(const Socket& socket, std::span<const uint8_t> bytes);

// Receives exactly out.size() bytes; false on a limit, an error or the end of the stream.
bool receiveExact(const Socket& socket, std::span<uint8_t> out);

// One attempt to send a few bytes without waiting (an abort on the way out); false when they did not go.
bool sendNow(const Socket& socket, std::span<const uint8_t> bytes);

} // namespace pacs
