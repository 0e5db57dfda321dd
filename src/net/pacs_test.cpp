/*
 * Runs the command-line network test. The arguments become a host, port, called AE and log path.
 * The log is opened before anything else so that every step can be written. One association then
 * carries an echo, a find of all studies and a get of each study found. The exit code depends only
 * on whether any file arrived, not on the echo or find codes.
 */
#include "net/pacs_test.h"

#include "net/association.h"
#include "net/one_shot.h"
#include "net/services.h"
#include "net/uids.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace pacs {

namespace {

constexpr size_t kMaxHostBytes = 127;
constexpr size_t kMaxAeBytes = 63;

struct TestArgs {
    std::string host = "127.0.0.1";
    uint16_t port = 4242;
    std::string calledAe = "ORTHANC";
    std::filesystem::path logPath;
};

// pacs_test.log in the temporary folder; empty (so the log cannot open) when there is none.
std::filesystem::path defaultLogPath() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path() : dir / "pacs_test.log";
}

// A port that is not a decimal number from 1 to 65535 becomes 0, which no server answers.
uint16_t parsePort(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Examples: "104" gives 104, while "0", "70000", "12a" and "" all give 0.
    const bool valid = ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535;
    return valid ? uint16_t(value) : 0;
}

TestArgs parseArgs(const std::vector<std::string>& args) {
    TestArgs t;
    // Host and called AE are cut to fixed byte lengths; a missing argument keeps its TestArgs
    // default.
    if (args.size() > 0) t.host = args[0].substr(0, kMaxHostBytes);
    if (args.size() > 1) t.port = parsePort(args[1]);
    if (args.size() > 2) t.calledAe = args[2].substr(0, kMaxAeBytes);
    t.logPath = args.size() > 3 ? std::filesystem::path(args[3]) : defaultLogPath();
    return t;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using LogFile = std::unique_ptr<std::FILE, FileCloser>;

std::vector<StudyRecord> findAll(Association& a, std::FILE* log) {
    std::vector<StudyRecord> studies;
    // Empty name, date and modality filters ask for all studies. The return code is only logged,
    // so every study reported before a failure is still fetched.
    const int rc = find(a, kStudyRootFindUid, "", "", "", [&](const StudyRecord& s) {
        std::fprintf(log, "FIND: %s | %s | %s | %s\n", s.patientName.c_str(), s.patientId.c_str(),
                     s.studyDate.c_str(), s.studyInstanceUid.c_str());
        studies.push_back(s);
    });
    std::fprintf(log, "FIND rc=%d studies=%zu\n", rc, studies.size());
    return studies;
}

void getOne(Association& a, const std::string& studyUid, std::vector<std::filesystem::path>& files,
            std::FILE* log) {
    // Files from earlier studies are counted first, so the log lists only the files this study
    // added.
    const size_t before = files.size();
    GetCallbacks callbacks;
    callbacks.fileReceived = [&](const std::filesystem::path& p) { files.push_back(p); };
    callbacks.fileFailed = [&](const std::filesystem::path& p, const std::string& reason) {
        std::fprintf(log, "  FAILED %s: %s\n", p.string().c_str(), reason.c_str());
    };
    callbacks.progress = [&](int done, int total) {
        std::fprintf(log, "GET progress: %d/%d\n", done, total);
    };
    const int rc = get(a, kStudyRootGetUid, studyUid, callbacks);
    std::fprintf(log, "GET %s rc=%d files+=%d\n", studyUid.c_str(), rc, int(files.size() - before));
    for (size_t i = before; i < files.size(); ++i)
        std::fprintf(log, "  FILE %s\n", files[i].string().c_str());
}

} // namespace

int pacsTest(const std::vector<std::string>& args) {
    const TestArgs t = parseArgs(args);
    LogFile log(std::fopen(t.logPath.string().c_str(), "w"));
    if (!log) return kLogNotOpened;
    std::fprintf(log.get(), "host=%s port=%u called=%s\n", t.host.c_str(), unsigned(t.port),
                 t.calledAe.c_str());
    Association a;
    // The one association carries the whole run, so it gets the longest deadline, the study-get
    // one.
    a.timeouts.operationMs = kGetDeadlineMs;
    if (!associate(a, t.host, t.port, t.calledAe, "VELDOR", buildProposals(true))) {
        std::fprintf(log.get(), "ASSOCIATE FAILED\n");
        return kNotAssociated;
    }
    std::fprintf(log.get(), "ASSOCIATE OK (maxPdu=%u)\n", unsigned(a.peerMaxPdu));
    std::fprintf(log.get(), "ECHO rc=%d\n", echo(a, kVerificationUid));
    std::vector<std::filesystem::path> files;
    // Gets run one after another on the same association, in the order the find reported the
    // studies.
    for (const StudyRecord& s : findAll(a, log.get())) getOne(a, s.studyInstanceUid, files, log.get());
    release(a);
    std::fprintf(log.get(), "TOTAL files=%zu\n", files.size());
    // Files received, not return codes, decide success.
    return files.empty() ? kNoFiles : 0;
}

} // namespace pacs
