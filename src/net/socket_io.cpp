#include "net/socket_io.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pacs {

namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

bool setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// Connects to one resolved address, giving up after timeoutMs.
Socket connectOne(const addrinfo& ai, int timeoutMs) {
    Socket s(::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol));
    if (!s.valid() || !setBlocking(s.fd(), false)) return {};
#ifdef SO_NOSIGPIPE
    const int one = 1;
    setsockopt(s.fd(), SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    if (::connect(s.fd(), ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return {};
        pollfd p{s.fd(), POLLOUT, 0};
        int ready;
        do ready = ::poll(&p, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return {};
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return {};
    }
    if (!setBlocking(s.fd(), true)) return {};
    // Small answers (C-STORE-RSP) must leave at once rather than wait for an acknowledgement.
    const int noDelay = 1;
    setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    return s;
}

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int Socket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Socket connectTcp(const std::string& host, uint16_t port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return {};
    Socket s;
    for (const addrinfo* ai = list; ai && !s.valid(); ai = ai->ai_next) s = connectOne(*ai, timeoutMs);
    freeaddrinfo(list);
    return s;
}

bool setReceiveTimeout(const Socket& socket, int timeoutMs) {
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    return setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool sendAll(const Socket& socket, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket.fd(), bytes.data(), bytes.size(), kSendFlags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

bool receiveExact(const Socket& socket, std::span<uint8_t> out) {
    while (!out.empty()) {
        const ssize_t n = ::recv(socket.fd(), out.data(), out.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out = out.subspan(size_t(n));
    }
    return true;
}

} // namespace pacs
