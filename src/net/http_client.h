#pragma once
// HTTP(S) GET with the body handed over in pieces; the one place that talks to libcurl.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vel {

inline constexpr const char* kHttpUserAgent = "Mozilla/5.0 (VELDOR)";
inline constexpr size_t kHttpChunk = 65536;
inline constexpr long kHttpTimeoutSeconds = 45;

struct HttpGet {
    std::string url;
    const char* userAgent = kHttpUserAgent;
    std::vector<std::string> headers; // further request headers, "Name: value"
    // HTTP basic credentials; sent to the first host only, never to one a redirect names.
    std::string user, password;
    long timeoutMs = 0; // the whole transfer; 0: no limit beyond the connect and low-speed ones
    // Called once before onStart with the answer's status and Content-Type ("" when absent).
    // Returning false ends the transfer.
    std::function<bool(long status, const std::string& contentType)> onResponse;
    // Called once, before the first piece (or at the end for an empty body), with the Content-Length
    // (-1 when absent) and the final address after redirects. Returning false ends the transfer.
    std::function<bool(int64_t total, const std::string& effectiveUrl)> onStart;
    // One piece of the body, at most kHttpChunk bytes. Returning false ends the transfer.
    std::function<bool(std::span<const uint8_t> piece)> onPiece;
    // Polled while the transfer runs; true ends it.
    std::function<bool()> cancelled;
};

enum class HttpOutcome {
    Complete,   // the server ended the body
    Stopped,    // onStart or onPiece said stop
    Cancelled,  // `cancelled` said so
    NoResponse, // no answer could be had (address, connection, TLS, time-out before any body)
    Broken,     // the transfer failed after it started (time-out, reset, a body shorter than announced)
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::NoResponse;
    long status = 0;        // HTTP status of the final answer, 0 when none
    std::string error;      // libcurl's text for a failure
    bool shortBody = false; // the connection ended before the announced Content-Length
};

// Redirects are followed between http and https only; the proxy comes from the environment
// (http_proxy, https_proxy, no_proxy); certificates are verified; no content coding is asked for.
HttpResult httpGet(const HttpGet& request);

// A POST whose body of a known length is produced piece by piece, so a large upload never sits in
// memory whole. No redirects are followed.
struct HttpPost {
    std::string url;
    const char* userAgent = kHttpUserAgent;
    std::vector<std::string> headers; // "Name: value" lines besides Content-Length
    uint64_t length = 0;
    // Fills up to `room` bytes and returns how many; false when the body cannot be produced.
    std::function<bool(uint8_t* out, size_t room, size_t& produced)> read;
    // Body bytes handed to the connection so far.
    std::function<void(uint64_t sent)> onSent;
    std::function<bool()> cancelled;
    long connectTimeoutSeconds = kHttpTimeoutSeconds;
    long stallSeconds = 60;      // no byte moving in either direction this long ends the transfer
    size_t maxAnswer = 1u << 20; // a longer answer body ends the transfer
};

struct HttpPostResult {
    HttpOutcome outcome = HttpOutcome::NoResponse;
    long status = 0;
    std::string body;
    std::string error;
    bool readFailed = false; // the body could not be produced
    long osError = 0;        // the system's error number of a failed connection, 0 when none
};

HttpPostResult httpPost(const HttpPost& request);

} // namespace vel
