/*
 * Runs the order dialog's two background jobs. Each uploads a case zip through uploadCase and
 * removes the zip afterwards. The order job posts the server's answer once. The smart fill job
 * reads a job id from the answer, builds a polling address from it and GETs that address every few
 * seconds into one temporary file, until a mask arrives, the service reports an error, the time
 * limit passes or the caller cancels. Time, sleep and cancellation all go through OrderHooks, so
 * tests can drive the loop without real waiting.
 */
#include "net/order_workers.h"

#include "load/text_table.h"
#include "net/case_upload.h"
#include "net/case_zip.h"
#include "net/http_client.h"
#include "volume/mask_nifti.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

namespace vel {

namespace {

// Bytes of an upload answer quoted in the failure message when the answer holds no job id.
constexpr size_t kIdTextBytes = 120;
// Bytes kept from the start of a poll answer, quoted when the service answers 500.
constexpr size_t kServerTextBytes = 200;
constexpr int kSleepStepMs = 100;

std::string text(const char* key) { return lookupText(key); }

double nowSeconds(const OrderHooks& h) {
    if (h.now) return h.now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool cancelled(const OrderHooks& h) { return h.cancelled && h.cancelled(); }

// Waits in short steps so that a cancel is seen at once; false when cancelled.
bool pause(const OrderHooks& h, int ms) {
    // The wait runs in whole 100 ms steps, so 3000 ms is 30 steps and 250 ms becomes three steps
    // (300 ms). A cancel is checked before each step and once more after the last.
    for (int waited = 0; waited < ms; waited += kSleepStepMs) {
        if (cancelled(h)) return false;
        if (h.sleep)
            h.sleep(kSleepStepMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kSleepStepMs));
    }
    return !cancelled(h);
}

void removeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class Poll { Answer, NoAnswer, TooLarge, Cancelled, WriteFailed };

// One GET of the polling address; the body goes to `file` (bounded), its start to `start`.
Poll pollOnce(const std::string& url, const std::filesystem::path& file, uint64_t limit,
              const OrderHooks& hooks, long& status, std::string& start) {
    // Opened with "wb" on every call, so each poll truncates whatever the previous poll wrote to
    // the same file.
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) return Poll::WriteFailed;
    uint64_t received = 0;
    bool tooLarge = false, writeFailed = false;
    start.clear();
    HttpGet get;
    get.userAgent = kOrderUserAgent;
    // An address that does not normalise counts as no answer, so the caller goes on polling until
    // the time limit.
    if (!normaliseServiceUrl(url, "/", get.url)) return Poll::NoAnswer;
    get.onStart = [&](int64_t total, const std::string&) {
        // A declared total above the limit stops the transfer before any body arrives. A total of
        // 0 or less passes, and onPiece then counts the bytes that actually arrive.
        return !(tooLarge = total > 0 && uint64_t(total) > limit);
    };
    get.onPiece = [&](std::span<const uint8_t> piece) {
        received += piece.size();
        if (received > limit) return !(tooLarge = true);
        if (start.size() < kServerTextBytes)
            start.append(reinterpret_cast<const char*>(piece.data()),
                         std::min(piece.size(), kServerTextBytes - start.size()));
        if (std::fwrite(piece.data(), 1, piece.size(), out.get()) != piece.size())
            return !(writeFailed = true);
        return true;
    };
    get.cancelled = hooks.cancelled;
    const HttpResult r = httpGet(get);
    // Closed before the result is judged, so a failed final flush also counts as a write failure.
    if (std::fclose(out.release()) != 0) writeFailed = true;
    status = r.status;
    // A cancel outranks the size and write failures, and those outrank the transfer outcome.
    if (r.outcome == HttpOutcome::Cancelled) return Poll::Cancelled;
    if (tooLarge) return Poll::TooLarge;
    if (writeFailed) return Poll::WriteFailed;
    return r.outcome == HttpOutcome::Complete ? Poll::Answer : Poll::NoAnswer;
}

void fail(const OrderHooks& h, const std::string& detail) {
    h.post(kOrderMsgFailed, text("orderFail") + "  " + detail);
}

} // namespace

// Posts upload percentages and a waiting notice while uploading. The zip is removed before any
// result is posted. A failed upload is reported as a cancel when the cancel hook is true at that
// moment, and otherwise with the upload's error text.
void orderWorker(const OrderJob& job, const OrderHooks& hooks) {
    std::string body, error;
    UploadHooks upload;
    upload.progress = [&hooks](int percent) { hooks.post(kOrderMsgProgress, std::to_string(percent) + "%"); };
    upload.waiting = [&hooks] { hooks.post(kOrderMsgInfo, text("orderWait")); };
    upload.cancelled = hooks.cancelled;
    const bool ok = uploadCase(job.url, job.key, job.zip, body, error, upload);
    removeFile(job.zip);
    if (ok)
        hooks.post(kOrderMsgDone, text("orderDone") + "  " + body);
    else if (cancelled(hooks))
        hooks.post(kOrderMsgFailed, text("orderCancel"));
    else
        fail(hooks, error);
}

bool applySmartFillMask(const std::filesystem::path& file, Mask& mask, const Volume& volume,
                        bool& showContour, std::string& status) {
    std::string error;
    // The file is removed whether or not the import succeeded. showContour is only ever set here,
    // never cleared.
    const bool ok = importMaskNifti(file, mask, volume, niftiFlagsForVolume(volume), error);
    if (!ok) {
        status = text("orderFail") + "  " + error;
    } else if (mask.count > 0) {
        showContour = true;
        status = text("smGot") + " " + std::to_string(mask.count) + " v.";
    } else {
        status = text("smEmpty");
    }
    removeFile(file);
    return ok;
}

std::string smartFillJobId(const std::string& body) {
    // Example: the body "ok id=ab12\r\n" gives "ab12". A body without "id=" gives an empty id,
    // which the smart fill worker treats as a failure. Only trailing whitespace is cut, so other
    // text after the id on its line stays.
    const size_t at = body.find("id=");
    if (at == std::string::npos) return {};
    std::string id = body.substr(at + 3);
    while (!id.empty() && (id.back() == '\r' || id.back() == '\n' || id.back() == ' ' || id.back() == '\t'))
        id.pop_back();
    return id;
}

std::string smartFillPollUrl(const std::string& uploadUrl, const std::string& jobId) {
    std::string url = uploadUrl;
    if (!url.empty() && url.back() == '/') url.pop_back();
    url += '/';
    // Example: an upload address ending in "/mask/" and the id "a b" give ".../mask/a%20b". Only
    // A–Z, a–z, 0–9 and - . _ ~ pass through unchanged.
    for (const char c : jobId) {
        const auto b = uint8_t(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            url += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(b));
            url += hex;
        }
    }
    return url;
}

void smartFillWorker(const OrderJob& job, uint64_t maskLimit, const OrderHooks& hooks,
                     std::filesystem::path& maskFile) {
    // Cleared first, so the caller sees a path only when a mask was accepted.
    maskFile.clear();
    std::string body, error;
    UploadHooks upload;
    upload.waiting = [&hooks] { hooks.post(kOrderMsgInfo, text("orderWait")); };
    upload.cancelled = hooks.cancelled;
    const bool ok = uploadCase(job.url, job.key, job.zip, body, error, upload);
    removeFile(job.zip);
    if (!ok) {
        if (cancelled(hooks))
            hooks.post(kOrderMsgFailed, text("orderCancel"));
        else
            fail(hooks, error);
        return;
    }
    const std::string id = smartFillJobId(body);
    if (id.empty()) return fail(hooks, utf8Prefix(body, kIdTextBytes));
    const std::string pollUrl = smartFillPollUrl(job.url, id);
    const double t0 = nowSeconds(hooks);
    // One temporary file serves every poll. It is removed on every exit except success, where it
    // passes to the receiver through maskFile.
    const std::filesystem::path file = makeOrderTempFile("vdsm", ".nii.gz");
    if (file.empty()) return hooks.post(kOrderMsgFailed, text("orderFail"));
    for (;;) {
        // The first poll also waits a full interval after the upload.
        if (!pause(hooks, kSmartFillPollMs)) break;
        long status = 0;
        std::string start;
        const Poll poll = pollOnce(pollUrl, file, maskLimit, hooks, status, start);
        const double elapsed = nowSeconds(hooks) - t0;
        if (poll == Poll::Cancelled) break;
        if (poll == Poll::WriteFailed) {
            removeFile(file);
            return hooks.post(kOrderMsgFailed, text("orderFail"));
        }
        if (poll == Poll::TooLarge) {
            removeFile(file);
            return fail(hooks, text("orderTooLarge"));
        }
        // Only a complete answer with status 200 is a mask.
        if (poll == Poll::Answer && status == 200) {
            maskFile = file;
            return hooks.post(kOrderMsgMask, text("orderDone"));
        }
        if (poll == Poll::Answer && status == 500) {
            removeFile(file);
            return fail(hooks, utf8Prefix(start, kServerTextBytes));
        }
        // Any other complete answer is treated as a job still running, and the elapsed time is
        // posted as minutes and seconds: 125 s shows 2:05.
        if (poll == Poll::Answer) {
            const auto seconds = unsigned(elapsed);
            char line[64];
            std::snprintf(line, sizeof line, "NN… %u:%02u", seconds / 60, seconds % 60);
            hooks.post(kOrderMsgProgress, line);
        }
        // Checked after every poll that did not settle the job, including polls that got no
        // answer, so an unreachable service also ends here once the limit passes.
        if (elapsed > kSmartFillLimitSeconds) {
            removeFile(file);
            return hooks.post(kOrderMsgFailed, text("orderFail") + "  timeout");
        }
    }
    // Reached only through a cancel, seen either during the pause or during the GET.
    removeFile(file);
    hooks.post(kOrderMsgFailed, text("orderCancel"));
}

} // namespace vel
