/*
 * Implements the bounded socket I/O. connectTcp resolves the host and tries each address with a
 * non-blocking connect. sendAll and receiveExact loop over non-blocking send and recv, and fall
 * back to waitFor's poll whenever the kernel would block. Every loop checks the socket's IoLimits
 * (cancel flag, overall deadline, per-wait idle time) before each attempt. The first limit hit is
 * stored in the socket's mutable failure field, so a caller holding a const Socket can still learn
 * why it failed. The limits travel with the Socket: connectOne copies them in, and both move
 * operations carry them and the failure along with the descriptor.
 */
#include "net/socket_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pacs {

namespace {

#ifdef MSG_NOSIGNAL
// MSG_NOSIGNAL stops a write to a closed peer from raising SIGPIPE; where it is not defined,
// connectOne sets SO_NOSIGPIPE on the socket when that option exists.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

// How often a wait looks at the cancel flag.
constexpr int kCancelPollMs = 100;

// Adds O_NONBLOCK to the flags already set rather than replacing them; false if either fcntl call
// fails, and connectOne then gives up on that address.
bool setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A null cancel pointer means the operation cannot be cancelled.
bool cancelled(const IoLimits& limits) { return limits.cancel && limits.cancel->load(); }

// Waits until fd is ready for events, the idle time (from now) runs out, the deadline passes or the
// caller cancels; IoFailure::None when ready.
IoFailure waitFor(int fd, short events, const IoLimits& limits, int idleMs) {
    // The idle period starts when this wait begins, so each blocked send or recv gets a fresh
    // idleMs, while the deadline stays fixed for the whole operation.
    const Clock::time_point idleEnd = Clock::now() + std::chrono::milliseconds(idleMs);
    for (;;) {
        if (cancelled(limits)) return IoFailure::Cancelled;
        const Clock::time_point now = Clock::now();
        if (now >= limits.deadline) return IoFailure::Deadline;
        if (now >= idleEnd) return IoFailure::TimedOut;
        const auto left = std::min(idleEnd, limits.deadline) - now;
        // Polls until the nearer of the two ends, rounded up so a 0.4 ms remainder waits 1 ms
        // instead of 0 and spinning. The value is clamped to INT32_MAX and capped at 100 ms when a
        // cancel flag exists. Example: idleMs 30000 with a cancel flag gives about 300 polls of
        // 100 ms before TimedOut.
        int ms =
            int(std::min<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), INT32_MAX));
        if (limits.cancel) ms = std::min(ms, kCancelPollMs);
        pollfd p{fd, events, 0};
        // A timeout (0) loops back to recheck the limits; POLLERR or POLLHUP also count as ready,
        // and the next send or recv reports the actual error.
        const int ready = ::poll(&p, 1, ms);
        if (ready > 0) return IoFailure::None;
        if (ready < 0 && errno != EINTR) return IoFailure::Error;
    }
}

bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Connects to one resolved address, giving up after timeoutMs or at a limit.
Socket connectOne(const addrinfo& ai, int timeoutMs, const IoLimits& limits) {
    // Any early return gives back an empty Socket, and the destructor of s closes the half-made
    // descriptor.
    Socket s(::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol));
    if (!s.valid() || !setNonBlocking(s.fd())) return {};
#ifdef SO_NOSIGPIPE
    const int one = 1;
    setsockopt(s.fd(), SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    // A non-blocking connect normally fails with EINPROGRESS. Writability only means the attempt
    // has ended, so the real outcome is read from SO_ERROR.
    if (::connect(s.fd(), ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return {};
        if (waitFor(s.fd(), POLLOUT, limits, timeoutMs) != IoFailure::None) return {};
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return {};
    }
    // Small answers (C-STORE-RSP) must leave at once rather than wait for an acknowledgement.
    const int noDelay = 1;
    setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // The limits are copied in only on success; connectTcp returns this socket with them.
    s.limits = limits;
    return s;
}

} // namespace

// release leaves other holding -1, so its destructor closes nothing.
Socket::Socket(Socket&& other) noexcept
    : limits(other.limits), failure(other.failure), fd_(other.release()) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this check, a self-move would close its own descriptor before taking it.
    if (this != &other) {
        close();
        limits = other.limits;
        failure = other.failure;
        fd_ = other.release();
    }
    return *this;
}

void Socket::close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second close, or the destructor after close, a no-op.
    fd_ = -1;
}

int Socket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Socket connectTcp(const std::string& host, uint16_t port, int timeoutMs, const IoLimits& limits) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    // A name that does not resolve gives an invalid socket.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return {};
    Socket s;
    // Stops at the first connected address or on cancel. timeoutMs applies to each address, so the
    // total wait can be a multiple of it, bounded only by the deadline.
    for (const addrinfo* ai = list; ai && !s.valid() && !cancelled(limits); ai = ai->ai_next)
        s = connectOne(*ai, timeoutMs, limits);
    freeaddrinfo(list);
    return s;
}

bool sendAll(const Socket& socket, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        // Limits are checked before every attempt, so a cancel or a passed deadline stops even a
        // send that could still progress; when both apply, Cancelled is reported.
        if (cancelled(socket.limits) || Clock::now() >= socket.limits.deadline) {
            socket.failure = cancelled(socket.limits) ? IoFailure::Cancelled : IoFailure::Deadline;
            return false;
        }
        // MSG_DONTWAIT makes each call non-blocking whatever the descriptor flags are.
        const ssize_t n = ::send(socket.fd(), bytes.data(), bytes.size(), kSendFlags | MSG_DONTWAIT);
        if (n > 0) {
            bytes = bytes.subspan(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && wouldBlock(errno)) {
            // A peer that stops reading fills the buffers; it gets the same idle time as a silent one.
            socket.failure = waitFor(socket.fd(), POLLOUT, socket.limits, socket.limits.idleMs);
            if (socket.failure != IoFailure::None) return false;
            continue;
        }
        // Any other error, such as EPIPE from a closed peer, is reported as Error.
        socket.failure = IoFailure::Error;
        return false;
    }
    return true;
}

bool receiveExact(const Socket& socket, std::span<uint8_t> out) {
    while (!out.empty()) {
        if (cancelled(socket.limits) || Clock::now() >= socket.limits.deadline) {
            socket.failure = cancelled(socket.limits) ? IoFailure::Cancelled : IoFailure::Deadline;
            return false;
        }
        const ssize_t n = ::recv(socket.fd(), out.data(), out.size(), MSG_DONTWAIT);
        if (n > 0) {
            out = out.subspan(size_t(n));
            continue;
        }
        // An orderly shutdown by the peer yields Closed, even when part of out has already been
        // filled.
        if (n == 0) {
            socket.failure = IoFailure::Closed;
            return false;
        }
        if (errno == EINTR) continue;
        if (wouldBlock(errno)) {
            socket.failure = waitFor(socket.fd(), POLLIN, socket.limits, socket.limits.idleMs);
            if (socket.failure != IoFailure::None) return false;
            continue;
        }
        socket.failure = IoFailure::Error;
        return false;
    }
    return true;
}

// Makes a single attempt that ignores the limits and never waits; a partial send counts as
// failure, and the rest of the bytes is not sent.
bool sendNow(const Socket& socket, std::span<const uint8_t> bytes) {
    return ::send(socket.fd(), bytes.data(), bytes.size(), kSendFlags | MSG_DONTWAIT) ==
           ssize_t(bytes.size());
}

} // namespace pacs
