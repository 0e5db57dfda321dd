/*
 * Speaks DICOMweb over HTTP GET for echo, find and retrieve, and maps every outcome onto the
 * integer codes the DIMSE operations return. request builds each GET with the server's credentials
 * and a cancellation check. fetchWhole collects bounded JSON answers for echo, find and the
 * instance count, and failureCode turns an unfinished transfer into a code. A retrieve runs two
 * GETs: a QIDO-RS count for progress, then a WADO-RS study fetch whose multipart body Retrieve
 * streams through a MultipartReader, storing each part as it completes.
 */
#include "net/dicomweb.h"

#include "load/log.h"
#include "net/dimse_message.h"
#include "net/http_client.h"
#include "net/multipart.h"
#include "net/one_shot.h"
#include "net/received_store.h"

#include <algorithm>
#include <cctype>

namespace pacs {

namespace {

constexpr const char* kAcceptJson = "Accept: application/dicom+json";
// transfer-syntax=* asks for the objects as stored, without the server transcoding them.
constexpr const char* kAcceptDicomParts =
    "Accept: multipart/related; type=\"application/dicom\"; transfer-syntax=*";
// A status of 400 or above is treated as an error answer and reported as the negated status.
constexpr long kHttpOk = 200, kHttpNoContent = 204, kHttpErrors = 400;

// Parts of an answer that only lists studies or checks the server.
constexpr size_t kMaxEchoAnswer = size_t(1) << 20;

std::string studiesUrl(std::string_view baseUrl) {
    std::string url(baseUrl);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/studies";
}

vel::HttpGet request(const DicomWebServer& server, std::string url, const char* accept, int timeoutMs,
                     const std::atomic<bool>* cancel) {
    vel::HttpGet get;
    get.url = std::move(url);
    get.headers = {accept};
    get.user = server.user;
    get.password = server.password;
    get.timeoutMs = timeoutMs;
    // The pointer is captured by value. A null cancel means the transfer is never cancelled, and a
    // non-null one must outlive the GET.
    get.cancelled = [cancel] { return cancel && cancel->load(); };
    return get;
}

// The code for a transfer that did not end as the caller wanted.
int failureCode(const vel::HttpResult& r) {
    // Order matters: a cancelled transfer reports kCancelled even if an error status arrived. An
    // error status such as 404 becomes -404 before the no-response case is checked.
    if (r.outcome == vel::HttpOutcome::Cancelled) return kCancelled;
    if (r.status >= kHttpErrors) return -int(r.status);
    if (r.outcome == vel::HttpOutcome::NoResponse) return kAssociationFailed;
    return kReceiveFailed;
}

// GETs a bounded answer whole; 0 with the body, or a code.
int fetchWhole(vel::HttpGet get, size_t maxBytes, const char* operation, std::string& body) {
    bool tooLong = false;
    // Any status other than 200 or 204 is refused here; failureCode then maps an error status to
    // its negated code.
    get.onResponse = [](long status, const std::string&) {
        return status == kHttpOk || status == kHttpNoContent;
    };
    get.onPiece = [&](std::span<const uint8_t> piece) {
        // A piece that would take the body past maxBytes is not appended; it sets tooLong and
        // returns false to stop the transfer.
        if (body.size() + piece.size() > maxBytes) return !(tooLong = true);
        body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    };
    const vel::HttpResult r = vel::httpGet(get);
    if (tooLong) vel::logf("%s: ответ длиннее %zu байт — отказ", operation, maxBytes);
    if (r.outcome == vel::HttpOutcome::Complete) return kOk;
    const int code = failureCode(r);
    // The truncation line is skipped when tooLong was already logged, so one failure gives one log
    // line.
    if (code == kReceiveFailed && !tooLong)
        vel::logf("%s: ответ оборван (HTTP %ld) — %s", operation, r.status, r.error.c_str());
    return code;
}

// A query value percent-encoded only where it must be (the query's own separators, space, '%', '+',
// controls and non-ASCII bytes): some servers do not decode what needed no encoding, and the
// matching characters '^', '*' and '?' must reach them as they are.
std::string queryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Printable ASCII passes through except the listed separators. Space, DEL and bytes from
        // 0x80 up are encoded: "DOE J*" becomes "DOE%20J*", and each byte of a UTF-8 letter
        // becomes its own %XX.
        const bool plain =
            c > 0x20 && c < 0x7F && std::string_view("&=#+%\"<>\\`{|}[]").find(ch) == std::string_view::npos;
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Accepts the UID only when instanceFolderName returns it unchanged. dicomWebGet relies on this
// check before putting the UID into URL paths and queries unencoded.
bool plainUid(std::string_view uid) { return instanceFolderName(uid) == uid; }

} // namespace

bool isDicomWebAddress(std::string_view host) {
    std::string head(host.substr(0, 8));
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("http://") || head.starts_with("https://");
}

std::string qidoStudiesUrl(std::string_view baseUrl, const std::string& patientName,
                           const std::string& studyDate, const std::string& modalities) {
    // The two includefield parameters are always sent, and each filter follows only when it is
    // non-empty; a name "DOE^J" alone adds just "&PatientName=DOE^J".
    std::string url = studiesUrl(baseUrl) + "?includefield=00081030&includefield=00080061";
    const auto add = [&](const char* key, const std::string& value) {
        if (!value.empty()) url += std::string("&") + key + "=" + queryValue(value);
    };
    add("PatientName", patientName);
    add("ModalitiesInStudy", modalities);
    add("StudyDate", studyDate);
    return url;
}

int dicomWebEcho(const DicomWebServer& server, const std::atomic<bool>* cancel) {
    std::string body;
    return fetchWhole(
        request(server, studiesUrl(server.baseUrl) + "?limit=1", kAcceptJson, kEchoDeadlineMs, cancel),
        kMaxEchoAnswer, "dicomWebEcho", body);
}

int dicomWebFind(const DicomWebServer& server, const std::string& patientName, const std::string& studyDate,
                 const std::string& modalities, std::vector<StudyRecord>& studies,
                 const std::atomic<bool>* cancel) {
    std::string body;
    const int code =
        fetchWhole(request(server, qidoStudiesUrl(server.baseUrl, patientName, studyDate, modalities),
                           kAcceptJson, kFindDeadlineMs, cancel),
                   kMaxFindAnswerBytes, "dicomWebFind", body);
    if (code != kOk) return code;
    // Records are appended to studies without clearing what it already holds, and a
    // whitespace-only 204 body counts as no studies.
    if (parseStudiesJson(body, studies)) return kOk;
    vel::logf("dicomWebFind: ответ не является списком исследований DICOM JSON");
    return kReceiveFailed;
}

namespace {

// Receives the parts of one WADO-RS answer and keeps each as a file.
struct Retrieve {
    explicit Retrieve(const GetCallbacks& c) : callbacks(c) {}
    const GetCallbacks& callbacks;
    // total is the expected instance count (0 when unknown) and received counts every part
    // handled. index numbers the parts for storeReceivedFile and also advances for skipped parts.
    int total = 0, received = 0, index = 0;
    uint64_t brought = 0;
    bool tooMuch = false, notMultipart = false;
    std::unique_ptr<MultipartReader> reader;

    bool keep(const MultipartReader::Headers& headers, std::span<const uint8_t> body) {
        const auto type = headers.find("content-type");
        StoredObject stored;
        if (type == headers.end() || mediaType(type->second) != "application/dicom") {
            vel::logf("dicomWebGet: часть %d не application/dicom — пропущена", index);
            stored.error = "not application/dicom";
            stored.reason = stored.error;
            index += 1;
        } else {
            stored = storeReceivedFile(body, index++);
        }
        if (stored.ok() && callbacks.fileReceived) callbacks.fileReceived(stored.path);
        if (!stored.ok() && callbacks.fileFailed) callbacks.fileFailed(stored.attempted, stored.reason);
        received += 1;
        // The total passed is never below received, so an unknown or low count still gives a
        // sensible fraction; with no count, seven parts report 7 of 7.
        if (callbacks.progress) callbacks.progress(received, std::max(total, received));
        // Always true: a bad or unstorable part is reported through fileFailed, and the reader
        // goes on to the next part.
        return true;
    }

    bool start(long status, const std::string& contentType) {
        // Only 200 starts a retrieve. A refusal here leaves reader null, which dicomWebGet checks
        // before treating the answer as whole.
        if (status != kHttpOk) return false;
        const std::string boundary = multipartBoundary(contentType);
        if (boundary.empty() || mediaType(contentType) != "multipart/related") return !(notMultipart = true);
        reader = std::make_unique<MultipartReader>(
            boundary, kMaxObjectLength,
            [this](const MultipartReader::Headers& h, std::span<const uint8_t> b) { return keep(h, b); });
        return true;
    }

    bool piece(std::span<const uint8_t> bytes) {
        brought += bytes.size();
        // brought counts every byte of the response across all pieces, not per part, and going
        // past kMaxRetrieveBytes stops the transfer.
        if (brought > kMaxRetrieveBytes) return !(tooMuch = true);
        return reader->feed(bytes);
    }
};

// How many instances the study has, for the progress total; 0 when the server does not say.
int countInstances(const DicomWebServer& server, const std::string& uid, const std::atomic<bool>* cancel) {
    std::string body;
    // The UID goes into the query unencoded; countInstances is called only after dicomWebGet has
    // checked it with plainUid.
    const std::string url =
        studiesUrl(server.baseUrl) + "?StudyInstanceUID=" + uid + "&includefield=00201208";
    if (fetchWhole(request(server, url, kAcceptJson, kFindDeadlineMs, cancel), kMaxEchoAnswer, "dicomWebGet",
                   body) != kOk)
        return 0;
    return studyInstanceCount(body);
}

} // namespace

int dicomWebGet(const DicomWebServer& server, const std::string& studyInstanceUid,
                const GetCallbacks& callbacks, const std::atomic<bool>* cancel) {
    if (!plainUid(studyInstanceUid)) {
        vel::logf("dicomWebGet: UID исследования не похож на UID — отказ");
        return kReceiveFailed;
    }
    Retrieve run{callbacks};
    // The count is taken first so progress can report 0 of the total before the retrieve GET
    // begins.
    run.total = countInstances(server, studyInstanceUid, cancel);
    if (callbacks.progress) callbacks.progress(0, run.total);
    vel::HttpGet get = request(server, studiesUrl(server.baseUrl) + "/" + studyInstanceUid, kAcceptDicomParts,
                               kGetDeadlineMs, cancel);
    get.onResponse = [&](long status, const std::string& type) { return run.start(status, type); };
    get.onPiece = [&](std::span<const uint8_t> piece) { return run.piece(piece); };
    const vel::HttpResult r = vel::httpGet(get);
    // Success needs all three: the HTTP transfer completed, a multipart reader was set up, and
    // that reader reached the closing boundary.
    const bool whole = r.outcome == vel::HttpOutcome::Complete && run.reader && run.reader->complete();
    if (whole) return kOk;
    if (run.notMultipart) vel::logf("dicomWebGet: ответ не multipart/related с границей — отказ");
    if (run.tooMuch)
        vel::logf("dicomWebGet: получено больше %llu байт — загрузка прервана",
                  (unsigned long long)kMaxRetrieveBytes);
    if (run.reader && !run.reader->error().empty())
        vel::logf("dicomWebGet: ответ отвергнут — %s", run.reader->error().c_str());
    else if (r.outcome == vel::HttpOutcome::Complete)
        vel::logf("dicomWebGet: ответ оборван до закрывающей границы");
    return failureCode(r);
}

} // namespace pacs
