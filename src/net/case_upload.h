#pragma once
// The multipart upload of case.zip with the service key, shared by the case order and smart fill.

#include <filesystem>
#include <functional>
#include <string>

namespace vel {

inline constexpr const char* kOrderBoundary = "----bcnyygzaqfoE5";
inline constexpr const char* kOrderUserAgent = "VELDOR-order/1";
inline constexpr const char* kOrderDefaultPath = "/submit";
inline constexpr size_t kOrderChunk = 262144;

struct UploadHooks {
    std::function<void(int percent)> progress; // after each piece of the archive
    std::function<void()> waiting;             // the whole body is sent; the answer is awaited
    std::function<bool()> cancelled;
    long stallSeconds = 60; // no byte moving this long, either way, ends a dead upload
};

// scheme://host[:port][/path] with http or https; `normalised` gets `defaultPath` when there is no
// path. False for anything else (other schemes, no host, spaces or control characters).
bool normaliseServiceUrl(const std::string& url, const char* defaultPath, std::string& normalised);

// At most `limit` bytes of the start of a server's answer, not cutting a UTF-8 sequence.
std::string utf8Prefix(const std::string& bytes, size_t limit);

// Posts the key and the archive; true for a 200 answer, whose body is returned. Otherwise `error`
// holds the user's text: bad address, network failure, the server's status and the start of its
// answer, or the cancel.
bool uploadCase(const std::string& url, const std::string& key, const std::filesystem::path& zip,
                std::string& body, std::string& error, const UploadHooks& hooks);

} // namespace vel
