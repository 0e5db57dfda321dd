/*
 * Sends a case archive with a service key as a multipart form POST. uploadCase normalises the
 * address and then builds a MultipartBody: head and tail strings around the archive file. The HTTP
 * client pulls that body through read as it sends, so the archive is never held in memory whole.
 * Progress and the end of sending reach the caller through UploadHooks, and each HTTP outcome
 * becomes one of the user's texts.
 */
#include "net/case_upload.h"

#include "load/text_table.h"
#include "net/http_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace vel {

namespace {

constexpr size_t kServerTextBytes = 200;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The body in three parts: the pieces before the archive, the archive, the closing piece.
struct MultipartBody {
    std::string head, tail;
    std::unique_ptr<std::FILE, FileCloser> file;
    uint64_t fileSize = 0;
    uint64_t done = 0; // bytes of the whole body produced
    bool fileFailed = false;

    uint64_t length() const { return head.size() + fileSize + tail.size(); }

    bool read(uint8_t* out, size_t room, size_t& produced) {
        produced = 0;
        while (produced < room && done < length()) {
            const uint64_t at = done;
            size_t n = 0;
            if (at < head.size()) {
                n = std::min<size_t>(room - produced, head.size() - size_t(at));
                std::memcpy(out + produced, head.data() + at, n);
            } else if (at < head.size() + fileSize) {
                const uint64_t left = head.size() + fileSize - at;
                // Each file read is capped at kOrderChunk and at what fileSize says is left, so a
                // file that grew after its size was taken is not sent past that size.
                n = std::fread(out + produced, 1,
                               size_t(std::min<uint64_t>({room - produced, left, kOrderChunk})), file.get());
                // A zero read before fileSize bytes have gone sets fileFailed and makes read
                // return false.
                if (n == 0) return !(fileFailed = true); // the archive shrank or cannot be read
            } else {
                const size_t t = size_t(at - head.size() - fileSize);
                n = std::min(room - produced, tail.size() - t);
                std::memcpy(out + produced, tail.data() + t, n);
            }
            produced += n;
            done += n;
        }
        return true;
    }
};

std::string text(const char* key) { return lookupText(key); }

// Spaces, control bytes and DEL are refused; bytes from 0x80 up pass.
bool validUrlChars(const std::string& url) {
    for (const char c : url)
        if (uint8_t(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

// Example: with limit 5 and a two-byte character at bytes 4 and 5, byte 5 is a continuation byte,
// so the cut moves back to 4. Byte 4 is not a continuation byte, so the first four bytes are
// returned.
std::string utf8Prefix(const std::string& bytes, size_t limit) {
    if (bytes.size() <= limit) return bytes;
    // A character is at most four bytes: past three continuation bytes the answer is not UTF-8,
    // and cutting at the limit keeps what there is instead of nothing.
    const auto continuation = [&](size_t at) { return (uint8_t(bytes[at]) & 0xC0) == 0x80; };
    size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && continuation(cut); ++back) --cut;
    return bytes.substr(0, continuation(cut) ? limit : cut);
}

bool normaliseServiceUrl(const std::string& url, const char* defaultPath, std::string& normalised) {
    if (url.size() > 1024 || !validUrlChars(url)) return false;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string name = url.substr(0, scheme);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return char(std::tolower(uint8_t(c))); });
    if (name != "http" && name != "https") return false;
    const size_t hostStart = scheme + 3;
    const size_t pathStart = url.find_first_of("/?#", hostStart);
    const std::string authority =
        url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    // No user information: a key or password has no place in the address.
    if (authority.empty() || authority.size() > 256 || authority.find('@') != std::string::npos) return false;
    // The last colon starts the port unless a ']' follows it, as in a bracketed IPv6 host, where
    // the colon belongs to the address; a colon at position 0 means there is no host.
    const size_t colon = authority.rfind(':');
    if (colon == 0) return false;
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // Allowing at most five digits keeps stoi in range; port 0 and ports above 65535 are
        // refused.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) == 0 || std::stoi(port) > 65535)
            return false;
    }
    std::string rest = pathStart == std::string::npos ? std::string() : url.substr(pathStart);
    if (rest.empty() || rest[0] != '/') rest = defaultPath + rest;
    normalised = name + "://" + authority + rest;
    return true;
}

bool uploadCase(const std::string& url, const std::string& key, const std::filesystem::path& zip,
                std::string& body, std::string& error, const UploadHooks& hooks) {
    body.clear();
    error.clear();
    HttpPost post;
    if (!normaliseServiceUrl(url, kOrderDefaultPath, post.url)) {
        error = text("orderBadUrl");
        return false;
    }
    MultipartBody mp;
    const std::string boundary = kOrderBoundary;
    mp.head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" + key + "\r\n--" +
              boundary +
              "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"case.zip\"\r\n"
              "Content-Type: application/zip\r\n\r\n";
    mp.tail = "\r\n--" + boundary + "--\r\n";
    std::error_code ec;
    mp.fileSize = std::filesystem::file_size(zip, ec);
    // A size that cannot be read leaves the file unopened, so both failures end in orderZipFail
    // before anything is sent.
    mp.file.reset(ec ? nullptr : std::fopen(zip.c_str(), "rb"));
    if (!mp.file) {
        error = text("orderZipFail");
        return false;
    }
    post.userAgent = kOrderUserAgent;
    post.headers = {"Content-Type: multipart/form-data; boundary=" + boundary};
    post.length = mp.length();
    post.read = [&mp](uint8_t* out, size_t room, size_t& produced) { return mp.read(out, room, produced); };
    bool waitingSaid = false;
    post.onSent = [&](uint64_t sent) {
        // The max with 1 avoids dividing by zero; the percentage covers the whole body, head and
        // tail included.
        if (hooks.progress) hooks.progress(int(sent * 100 / std::max<uint64_t>(1, post.length)));
        // waitingSaid makes waiting fire once, even if onSent reports the full length more than
        // once.
        if (sent == post.length && !waitingSaid) {
            waitingSaid = true;
            if (hooks.waiting) hooks.waiting();
        }
    };
    post.cancelled = hooks.cancelled;
    post.stallSeconds = hooks.stallSeconds;
    const HttpPostResult r = httpPost(post);
    switch (r.outcome) {
    case HttpOutcome::Cancelled:
        error = text("orderCancel");
        return false;
    case HttpOutcome::Stopped:
        // A stop caused by the archive failing to read is reported as a packing failure, not a
        // network one.
        error = r.readFailed ? text("orderZipFail") : text("orderNetFail");
        return false;
    case HttpOutcome::NoResponse:
    case HttpOutcome::Broken:
        error = text("orderNetFail");
        if (r.osError != 0) error += " (" + std::to_string(r.osError) + ")";
        return false;
    case HttpOutcome::Complete:
        break;
    }
    // Any status but 200 fails, with at most kServerTextBytes of the answer appended, not cut
    // inside a UTF-8 character.
    if (r.status != 200) {
        error = text("orderServerCode") + " " + std::to_string(r.status);
        if (!r.body.empty()) error += ": " + utf8Prefix(r.body, kServerTextBytes);
        return false;
    }
    body = r.body;
    return true;
}

} // namespace vel
