/*
 * Fetches a file from a shared link on a worker thread. It first resolves the real address when
 * asked, either from an API JSON answer or from a cloud page. It then streams the body to
 * "<dest>.part" through BodySink, renames the file into place, and unpacks it when it starts with
 * a ZIP signature. Every step appends to a process-wide log string guarded by a mutex, and a
 * process-wide atomic flag is polled to cancel. Results land in the LinkJob fields, and
 * inspectDownload afterwards classifies what arrived.
 */
#include "net/link_download.h"

#include "net/http_client.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace vel {

namespace {

constexpr const char* kApiAnswerName = "y.json";
constexpr const char* kCloudPageName = "stock.html";
constexpr const char* kPartSuffix = ".part";
// Upper bound on how much of an auxiliary answer is read back: 64 MiB.
constexpr std::streamsize kAnswerLimit = 64 << 20;
constexpr size_t kHeadBytes = 132;
// A DICOM file has a 128-byte preamble followed by "DICM", so 132 bytes cover the check.
constexpr size_t kDicmOffset = 128;

struct LogState {
    std::mutex lock;
    std::string text;
};

// A function-local static, so the mutex and text exist from first use on any thread.
LogState& logState() {
    static LogState s;
    return s;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Output longer than 159 characters is cut off.
std::string format(const char* fmt, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Returns at most limit bytes, or nothing when the file cannot be opened. With an unknown size it
// asks for limit and gcount trims the result: a 10-byte file with limit 4 gives 4 bytes.
std::vector<uint8_t> readHead(const std::filesystem::path& path, std::streamsize limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (!in) return bytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const std::streamsize want = ec ? limit : std::min<std::streamsize>(limit, std::streamsize(size));
    bytes.resize(size_t(want));
    in.read(reinterpret_cast<char*>(bytes.data()), want);
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// Receives the body into the ".part" file: the log lines, cancel, write failures and progress.
struct BodySink {
    // progress is held by reference and must outlive the sink.
    BodySink(std::filesystem::path partPath, const LinkProgress& report, int phaseNumber)
        : part(std::move(partPath)), progress(report), phase(phaseNumber) {}

    std::filesystem::path part;
    const LinkProgress& progress;
    int phase;
    std::unique_ptr<std::FILE, FileCloser> file;
    int64_t total = -1, done = 0;
    int lastPercent = -1;
    int status = 0;

    // The .part file is created only once an answer starts, so a failed connection leaves no new
    // file.
    bool start(int64_t length, const std::string& effective) {
        if (!effective.empty()) appendDownloadLog("\r\neffective: " + effective);
        total = length;
        appendDownloadLog(format("\r\ntotal=%" PRId64, total));
        file.reset(std::fopen(part.c_str(), "wb"));
        if (!file) {
            appendDownloadLog(format("\r\nCreateFile failed gle=%d", errno));
            status = kLinkFail;
            return false;
        }
        return true;
    }

    bool piece(std::span<const uint8_t> bytes) {
        // A cancel here returns false with status still 0, which finishTransfer reads as a cancel.
        if (cancelRequested().load()) return false;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
            appendDownloadLog(format("\r\nWriteFile failed gle=%d rn=%zu", errno, bytes.size()));
            status = kLinkFail;
            return false;
        }
        done += int64_t(bytes.size());
        // Percent is reported only in the download phase with a known length, and only when it
        // changes: 32768 of 65536 gives 50.
        if (progress && phase == kPhaseDownload && total > 0) {
            const int percent = int(done * 100 / total);
            if (percent != lastPercent) progress(percent, kPhaseDownload);
            lastPercent = percent;
        }
        return true;
    }

    // Closes the file; false when buffered bytes could not be written.
    bool close() {
        if (!file) return true;
        // release comes first so the deleter does not close the file again.
        const bool ok = std::fclose(file.release()) == 0;
        if (!ok) appendDownloadLog(format("\r\nWriteFile failed gle=%d rn=0", errno));
        return ok;
    }
};

// Checks run in order: cancel, no answer, sink failure, short body, broken connection. The first
// match decides.
int finishTransfer(const HttpResult& r, BodySink& sink) {
    if (r.outcome == HttpOutcome::Cancelled ||
        (r.outcome == HttpOutcome::Stopped && sink.status == 0 && cancelRequested().load())) {
        appendDownloadLog("\r\ncancelled");
        return kLinkAbort;
    }
    if (r.outcome == HttpOutcome::NoResponse) {
        appendDownloadLog("\r\nOpenUrl failed: " + r.error);
        return kLinkFail;
    }
    if (sink.status != 0) return sink.status;
    // With a total of 1000 and done 600, the body is short even if libcurl reported success.
    if (sink.total > 0 && sink.done < sink.total) {
        appendDownloadLog(format("\r\nshort read done=%" PRId64, sink.done));
        return kLinkFail;
    }
    // A connection that breaks is a failure even when no length was announced.
    if (r.outcome == HttpOutcome::Broken) {
        appendDownloadLog("\r\ntransfer failed: " + r.error);
        return kLinkFail;
    }
    return 0;
}

// Deletes a file if it exists; a directory of that name is left alone.
void removeFile(const std::filesystem::path& path) {
    // symlink_status does not follow links, so a link to a directory is removed as a link.
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, ec)))
        std::filesystem::remove(path, ec);
}

// Downloads without progress in the resolve phase, reads back up to 64 MiB, then deletes the file.
// Each download restarts the log with its own URL.
bool fetchAuxiliary(const std::string& url, const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    if (downloadToFile(url, path, {}, kPhaseResolve) != 0) return false;
    bytes = readHead(path, kAnswerLimit);
    removeFile(path);
    return true;
}

// The address the Yandex.Disk API answer gives, from its "href" key.
void resolveYandex(LinkJob& job, const LinkProgress& progress, std::string& address) {
    if (progress) progress(0, kPhaseResolve);
    std::vector<uint8_t> answer;
    if (!fetchAuxiliary(job.apiUrl, job.folder / kApiAnswerName, answer)) {
        job.status = kLinkFail;
        return;
    }
    std::string href;
    // An answer without href is taken to mean the link is not public.
    if (!findQuotedValue(answer, "href", 0, href)) {
        appendDownloadLog("\r\nno href in the answer");
        job.notPublic = true;
        job.status = kLinkFail;
        return;
    }
    address = href;
}

// Unlike the API fetch, a failed page fetch is also marked not public. The resolved address is
// stored in job.downloadUrl as well.
void resolveMailCloud(LinkJob& job, const LinkProgress& progress, std::string& address) {
    if (progress) progress(0, kPhaseResolve);
    std::vector<uint8_t> page;
    if (!fetchAuxiliary(address, job.folder / kCloudPageName, page)) {
        job.notPublic = true;
        job.status = kLinkFail;
        return;
    }
    const std::string direct = resolveCloudPage(page);
    if (direct.empty()) {
        appendDownloadLog("\r\nno download address on the page");
        job.notPublic = true;
        job.status = kLinkFail;
        return;
    }
    address = direct;
    job.downloadUrl = direct;
}

// The folder name drops a ".zip" ending in any case and adds "_u": "Scan.ZIP" gives "Scan_u",
// while "scan.dat" gives "scan.dat_u". A leftover folder is removed first. On success the archive
// is deleted; on failure the folder is removed and the failure counts as a cancel if one was
// requested.
void unpack(LinkJob& job, const LinkProgress& progress) {
    if (progress) progress(0, kPhaseUnpack);
    std::u8string base = job.destPath.u8string();
    constexpr std::u8string_view kZip = u8".zip";
    if (base.size() >= kZip.size()) {
        std::u8string tail = base.substr(base.size() - kZip.size());
        for (auto& c : tail) c = char8_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (tail == kZip) base.resize(base.size() - kZip.size());
    }
    const std::filesystem::path folder(base + u8"_u");
    removeTree(folder);
    if (unzipToFolder(job.destPath, folder, progress)) {
        job.extractDir = folder;
        removeFile(job.destPath);
        return;
    }
    removeTree(folder);
    if (cancelRequested().load())
        job.cancelled = true;
    else
        job.status = kLinkFail;
}

} // namespace

std::atomic<bool>& cancelRequested() {
    // A function-local static, so every caller shares the one flag.
    static std::atomic<bool> flag{false};
    return flag;
}

std::string downloadLog() {
    std::lock_guard lock(logState().lock);
    return logState().text;
}

void resetDownloadLog(std::string_view text) {
    std::lock_guard lock(logState().lock);
    logState().text = text;
}

void appendDownloadLog(std::string_view text) {
    std::lock_guard lock(logState().lock);
    logState().text += text;
}

int downloadToFile(const std::string& url, const std::filesystem::path& destPath,
                   const LinkProgress& progress, int phase) {
    // The log starts afresh with the URL.
    resetDownloadLog(url);
    std::filesystem::path part = destPath;
    part += kPartSuffix;
    BodySink sink(part, progress, phase);
    HttpGet request;
    request.url = url;
    request.onStart = [&](int64_t total, const std::string& effective) {
        return sink.start(total, effective);
    };
    request.onPiece = [&](std::span<const uint8_t> bytes) { return sink.piece(bytes); };
    request.cancelled = [] { return cancelRequested().load(); };
    const HttpResult result = httpGet(request);
    if (result.status != 0) appendDownloadLog(format("\r\nhttp=%ld", result.status));
    // Closing before the status check lets an unwritten buffer turn success into failure.
    const bool closed = sink.close();
    int status = finishTransfer(result, sink);
    if (status == 0 && !closed) status = kLinkFail;
    std::error_code ec;
    // A cancel deletes the .part file; on other failures it is left where it is.
    if (status == kLinkAbort) std::filesystem::remove(part, ec);
    if (status == 0) {
        std::filesystem::rename(part, destPath, ec);
        if (ec) {
            appendDownloadLog("\r\nrename failed: " + ec.message());
            status = kLinkFail;
        }
    }
    return status;
}

bool isZipSignature(std::span<const uint8_t> head) {
    // "PK" followed by one of the listed third bytes and one of the listed fourth bytes.
    return head.size() >= 4 && head[0] == 'P' && head[1] == 'K' &&
           (head[2] == 3 || head[2] == 5 || head[2] == 7) && (head[3] == 4 || head[3] == 6 || head[3] == 8);
}

// Steps run in order, each only while status is still 0: API resolve, page resolve, download,
// unpack. done is called last in every case.
void linkWorker(LinkJob& job, const LinkProgress& progress, const std::function<void()>& done) {
    std::string address = job.downloadUrl;
    if (!job.apiUrl.empty()) resolveYandex(job, progress, address);
    if (job.status == 0 && job.cloudPage) resolveMailCloud(job, progress, address);
    if (job.status == 0) {
        if (progress) progress(0, kPhaseDownload);
        job.status = downloadToFile(address, job.destPath, progress, kPhaseDownload);
    }
    // Only the first 4 bytes decide whether the file is unpacked.
    if (job.status == 0 && isZipSignature(readHead(job.destPath, 4))) unpack(job, progress);
    // A set flag marks the job cancelled even when every step succeeded.
    if (cancelRequested().load()) job.cancelled = true;
    if (done) done();
}

void appendDebugFile(const std::filesystem::path& folder) {
    // Milliseconds of the steady clock, which only separate entries and are not a wall-clock time.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen((folder / kDebugFileName).c_str(), "ab"));
    if (!f) return;
    const std::string text = format("\r\n--- %llu ---\r\n", (unsigned long long)ms) + downloadLog() + "\r\n";
    std::fwrite(text.data(), 1, text.size(), f.get());
}

const char* linkFailureText(const LinkJob& job) { return job.notPublic ? kLinkNotPublic : kLinkFailed; }

DownloadedFile inspectDownload(const LinkJob& job) {
    // An unpacked download is reported as a folder without reading the file.
    if (!job.extractDir.empty()) return DownloadedFile::Folder;
    const std::vector<uint8_t> head = readHead(job.destPath, kHeadBytes);
    // DICOM needs all 132 bytes; a shorter file never matches.
    const bool dicom = head.size() == kHeadBytes && head[kDicmOffset] == 'D' &&
                       head[kDicmOffset + 1] == 'I' && head[kDicmOffset + 2] == 'C' &&
                       head[kDicmOffset + 3] == 'M';
    if (head.size() >= 4) {
        // Markup is recognised in either case: servers write "<!doctype html>" as often as "<!DOCTYPE".
        std::string start(head.begin(), head.begin() + 4);
        for (auto& c : start) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        // The HTML test runs first, so a file starting with markup is reported as a page even if
        // it could also pass the DICOM check.
        if (start == "<HTM" || start == "<!DO") return DownloadedFile::HtmlPage;
    }
    return dicom ? DownloadedFile::Dicom : DownloadedFile::Unknown;
}

} // namespace vel
