#pragma once
// The few socket operations the DICOM client needs, behind one small interface so the rest of the
// network layer never sees the platform's socket API. Blocking sockets with a receive time-out.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pacs {

// One connected TCP stream; closes itself when destroyed. Move-only.
class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

  private:
    int release();
    int fd_ = -1;
};

// Resolves host and port (IPv4 and IPv6) and connects to each address in turn until one answers
// within timeoutMs; an invalid socket when none does.
Socket connectTcp(const std::string& host, uint16_t port, int timeoutMs);

// Limits how long one receive may wait; false when the option cannot be set.
bool setReceiveTimeout(const Socket& socket, int timeoutMs);

// Sends every byte; false on any error or a closed peer (never raises SIGPIPE).
bool sendAll(const Socket& socket, std::span<const uint8_t> bytes);

// Receives exactly out.size() bytes; false on time-out, error or end of stream.
bool receiveExact(const Socket& socket, std::span<uint8_t> out);

} // namespace pacs
