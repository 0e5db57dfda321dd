/*
 * Drives libcurl easy handles for two calls: a GET whose body goes piece by piece to caller
 * callbacks, and a POST whose body is pulled piece by piece from a read callback while the answer
 * is held in memory up to a limit. Each call owns its handle and header list through unique_ptrs
 * and keeps a per-transfer state struct, Transfer or Upload, that libcurl hands to the callbacks
 * as their user pointer. The callbacks record in that struct why they ended a transfer. After
 * curl_easy_perform returns, those flags outrank libcurl's code when the outcome is chosen.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vel {

namespace {

constexpr long kMaxRedirects = 20;
// With a limit of 1 byte per second, only a transfer that moves no bytes at all for the low-speed
// time is ended.
constexpr long kLowSpeedBytes = 1;

struct EasyCloser {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListCloser {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void globalInit() {
    static std::once_flag once;
    // call_once keeps concurrent first calls from initialising libcurl twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one GET: started makes the answer callbacks fire at most once, stopped records a
// refusal by a caller callback, and cancelled records a cancel.
struct Transfer {
    const HttpGet& request;
    CURL* curl;
    bool started = false, stopped = false, cancelled = false;

    // Runs lazily, from the first write or after perform, so status, type, length and final
    // address are read once the headers are in. A repeated call returns true without calling
    // anything, so an earlier refusal shows only in stopped.
    bool start() {
        if (started) return true;
        started = true;
        if (request.onResponse) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            char* type = nullptr;
            curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
            if (!request.onResponse(status, type ? type : "")) {
                stopped = true;
                return false;
            }
        }
        curl_off_t length = -1;
        // -1 both when the server sent no length and when the query fails.
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        if (request.onStart && !request.onStart(int64_t(length), effective ? effective : "")) {
            stopped = true;
            return false;
        }
        return true;
    }
};

// The size argument is ignored because libcurl always passes 1 for writes. Cancel is checked
// before start, so a cancelled transfer reports nothing. Returning CURL_WRITEFUNC_ERROR makes
// curl_easy_perform fail.
size_t onWrite(char* data, size_t, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.request.cancelled && t.request.cancelled()) {
        t.cancelled = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!t.start()) return CURL_WRITEFUNC_ERROR;
    // An empty call still triggers start but is not passed to onPiece.
    if (count == 0) return 0;
    if (t.request.onPiece &&
        !t.request.onPiece(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), count))) {
        t.stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return count;
}

// Lets a cancel end the transfer while no data arrive.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.request.cancelled && t.request.cancelled()) {
        t.cancelled = true;
        return 1;
    }
    return 0;
}

// Redirects stay within http and https and are capped at 20. Peer and host names are verified. The
// buffer size bounds each piece at kHttpChunk. NOPROGRESS 0 is what makes libcurl call onProgress
// at all.
void configure(CURL* c, const HttpGet& request, curl_slist* headers, Transfer& t) {
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kHttpTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kHttpTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, long(kHttpChunk));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // A non-positive timeoutMs leaves the whole transfer unlimited.
    if (request.timeoutMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    if (!request.user.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
        // Keeps the credentials from being sent to another host after a redirect.
        curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
}

// State of one POST: bytes handed over so far, the reason the transfer was ended, and the answer
// body being collected.
struct Upload {
    explicit Upload(const HttpPost& r) : request(r) {}
    const HttpPost& request;
    uint64_t sent = 0;
    bool readFailed = false, cancelled = false, tooLong = false;
    std::string body;
};

// room is size times count. A read that produces 0 bytes tells libcurl the body has ended.
size_t onUploadRead(char* out, size_t size, size_t count, void* user) {
    auto& u = *static_cast<Upload*>(user);
    if (u.request.cancelled && u.request.cancelled()) {
        u.cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    size_t produced = 0;
    if (!u.request.read(reinterpret_cast<uint8_t*>(out), size * count, produced)) {
        u.readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    u.sent += produced;
    if (u.request.onSent) u.request.onSent(u.sent);
    return produced;
}

size_t onAnswer(char* data, size_t, size_t count, void* user) {
    auto& u = *static_cast<Upload*>(user);
    // With maxAnswer 1,048,576, a body holding 1,048,000 bytes that receives a 1,000-byte piece
    // reaches 1,049,000 and is stopped; only the earlier bytes are kept.
    if (u.body.size() + count > u.request.maxAnswer) {
        u.tooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    u.body.append(data, count);
    return count;
}

int onUploadProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& u = *static_cast<Upload*>(user);
    if (u.request.cancelled && u.request.cancelled()) {
        u.cancelled = true;
        return 1;
    }
    return 0;
}

// No FOLLOWLOCATION, so a redirect answer is returned as is. The announced length lets libcurl
// send Content-Length instead of chunked encoding.
void configurePost(CURL* c, const HttpPost& request, curl_slist* headers, Upload& u) {
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.length));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onUploadRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &u);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 262144L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &u);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onUploadProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &u);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

} // namespace

HttpPostResult httpPost(const HttpPost& request) {
    globalInit();
    HttpPostResult result;
    std::unique_ptr<CURL, EasyCloser> curl(curl_easy_init());
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    // No "Expect: 100-continue" round trip: the body follows the headers at once.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    // A header whose append fails is dropped and the list built so far is kept.
    for (const std::string& h : request.headers)
        if (curl_slist* grown = curl_slist_append(list, h.c_str())) list = grown;
    std::unique_ptr<curl_slist, ListCloser> headers(list);
    Upload u(request);
    configurePost(curl.get(), request, headers.get(), u);
    const CURLcode code = curl_easy_perform(curl.get());
    // Read even after a failure; status stays 0 when no answer arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(curl.get(), CURLINFO_OS_ERRNO, &result.osError);
    if (code != CURLE_OK) result.error = curl_easy_strerror(code);
    result.readFailed = u.readFailed;
    result.body = std::move(u.body);
    // Our own reasons come first, then libcurl's success. A failure counts as Broken only if some
    // status line arrived.
    if (u.cancelled)
        result.outcome = HttpOutcome::Cancelled;
    else if (u.readFailed || u.tooLong)
        result.outcome = HttpOutcome::Stopped;
    else if (code == CURLE_OK)
        result.outcome = HttpOutcome::Complete;
    else
        result.outcome = result.status != 0 ? HttpOutcome::Broken : HttpOutcome::NoResponse;
    return result;
}

HttpResult httpGet(const HttpGet& request) {
    globalInit();
    HttpResult result;
    std::unique_ptr<CURL, EasyCloser> curl(curl_easy_init());
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    // The bytes are stored as the server sends them.
    std::unique_ptr<curl_slist, ListCloser> headers(curl_slist_append(nullptr, "Accept-Encoding: identity"));
    for (const std::string& h : request.headers) {
        curl_slist* longer = curl_slist_append(headers.get(), h.c_str());
        if (!longer) {
            result.error = "curl_slist_append failed";
            return result;
        }
        // curl_slist_append returns the same head pointer, so it is released before reset;
        // otherwise reset would free the list that longer still heads.
        headers.release();
        headers.reset(longer);
    }
    // Lives on the stack for the whole perform, since the callbacks hold its address.
    Transfer t{request, curl.get()};
    configure(curl.get(), request, headers.get(), t);
    const CURLcode code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) result.error = curl_easy_strerror(code);
    // A failure with no status and nothing started keeps the default NoResponse.
    if (t.cancelled) {
        result.outcome = HttpOutcome::Cancelled;
    } else if (t.stopped) {
        result.outcome = HttpOutcome::Stopped;
    } else if (code == CURLE_OK) {
        // An empty body never reached the write callback.
        result.outcome = t.start() ? HttpOutcome::Complete : HttpOutcome::Stopped;
    } else if (t.started || result.status != 0) {
        // An answer came: its length and address are reported even when no byte of the body did.
        t.start();
        // CURLE_PARTIAL_FILE is libcurl's code for a body shorter than its announced length.
        result.shortBody = code == CURLE_PARTIAL_FILE;
        result.outcome = t.stopped ? HttpOutcome::Stopped : HttpOutcome::Broken;
    }
    return result;
}

} // namespace vel
