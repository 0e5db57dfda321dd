// The DICOMweb client against scripted HTTP servers on loopback: malformed, oversized, endless and
// refused answers, and the credentials it sends.

#include "fake_peer.h"
#include "load/log.h"
#include "net/dicomweb.h"
#include "net/received_store.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace pacs;
using namespace nettest;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A complete HTTP answer with an exact Content-Length and Connection: close, so the client reads
// one body and stops.
std::string answer(int status, const std::string& type, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// An answer without a length, streamed until the client hangs up.
void streamForever(PeerLink& link, const std::string& type, const std::string& opening,
                   const std::string& filler) {
    // No Content-Length is sent, so the body ends only with the connection. The loop stops once a
    // send fails, which happens after the client gives up.
    if (!link.sendText("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n\r\n" +
                       opening))
        return;
    while (link.sendText(filler)) {}
}

// One multipart part holding a minimal Part 10 file for the given instance UID, closed by CRLF
// before the next boundary.
std::string dicomPart(const std::string& boundary, const std::string& instance) {
    return "--" + boundary + "\r\nContent-Type: application/dicom\r\n\r\n" +
           part10Bytes("1.2.840.10008.5.1.4.1.1.2", instance, "1.2.840.10008.1.2.1",
                       bytes("\x08\x00\x16\x00")) +
           "\r\n";
}

// The content type of every well-formed retrieve answer here; its boundary, BND, delimits the
// parts.
const std::string kMultipart = "multipart/related; type=\"application/dicom\"; boundary=BND";

struct GetRun {
    int code = 0;
    std::vector<fs::path> files;
    std::vector<std::string> failed;
    // The last (done, total) pair the progress callback reported.
    std::pair<int, int> lastProgress;
};

// A WADO-RS retrieve from a server that answers the instance count, then `wado` to the retrieve.
GetRun runGet(std::function<void(PeerLink&)> wado) {
    // The script answers the instance-count query for study 1.2.3 with a count of 2 in attribute
    // 00201208. It hands a retrieve that accepts any transfer syntax to wado, and answers any
    // other request with 400.
    FakePeer peer(
        [&](PeerLink& link) {
            const std::string head = link.readRequestHead();
            if (head.starts_with("GET /dw/studies?StudyInstanceUID=1.2.3&"))
                link.sendText(
                    answer(200, "application/dicom+json", R"([{"00201208":{"vr":"IS","Value":[2]}}])"));
            else if (head.starts_with("GET /dw/studies/1.2.3 ") &&
                     head.find("transfer-syntax=*") != std::string::npos)
                wado(link);
            else
                link.sendText(answer(400, "text/plain", "unexpected"));
        },
        FakePeer::kIPv4, 2);
    GetRun run;
    GetCallbacks cb;
    cb.fileReceived = [&](const fs::path& p) { run.files.push_back(p); };
    cb.fileFailed = [&](const fs::path&, const std::string& why) { run.failed.push_back(why); };
    cb.progress = [&](int done, int total) { run.lastProgress = {done, total}; };
    const DicomWebServer server{"http://127.0.0.1:" + std::to_string(peer.port()) + "/dw", "", ""};
    // dicomWebGet reports through the callbacks while it runs; the peer lives until runGet
    // returns.
    run.code = dicomWebGet(server, "1.2.3", cb);
    return run;
}

int runFind(std::function<void(PeerLink&, const std::string& head)> script, std::vector<StudyRecord>& studies,
            const std::string& user = "", const std::string& password = "") {
    // The script is given the request head, so tests can check what the client sent.
    FakePeer peer([&](PeerLink& link) { script(link, link.readRequestHead()); });
    const DicomWebServer server{"http://127.0.0.1:" + std::to_string(peer.port()) + "/dw", user, password};
    return dicomWebFind(server, "DOE", "", "", studies);
}

} // namespace

TEST(WadoAnswer, EachWellFormedPartBecomesAFile) {
    TempDir dir;
    // Received files go under the directory named by VELDOR_PACS_DIR, set here to a fresh
    // temporary one.
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    const GetRun run = runGet([](PeerLink& link) {
        link.sendText(
            answer(200, kMultipart, dicomPart("BND", "1.2.3.1") + dicomPart("BND", "1.2.3.2") + "--BND--"));
    });
    EXPECT_EQ(run.code, kOk);
    // Each file lands in a folder named by its instance UID and is numbered by arrival across the
    // run: recv_0000, then recv_0001.
    EXPECT_EQ(run.files, (std::vector<fs::path>{dir.path() / "1.2.3.1" / "recv_0000.dcm",
                                                dir.path() / "1.2.3.2" / "recv_0001.dcm"}));
    // The total of 2 comes from the count query's answer.
    EXPECT_EQ(run.lastProgress, std::make_pair(2, 2));
    // The second file holds the second instance, so parts are not mixed up.
    EXPECT_EQ(part10InstanceUid(readFile(run.files[1])), "1.2.3.2");
}

TEST(WadoAnswer, RefusedAnswersKeepWhatCameBeforeTheFault) {
    struct Case {
        const char* name;
        std::string reply;
        int code;
        size_t files, failed;
    };
    const std::string part = dicomPart("BND", "1.2.3.1");
    // Without a closing boundary the last part may be cut, so only earlier parts are kept and the
    // call fails. A missing boundary parameter, a non-multipart answer or a boundary run into
    // other text fail with no files. An HTTP error becomes its negated status. Parts that are not
    // DICOM are reported as failed while the call still returns kOk.
    const Case cases[] = {
        {"no closing boundary: the last part may be cut",
         answer(200, kMultipart, part + dicomPart("BND", "1.2.3.2")), kReceiveFailed, 1, 0},
        {"no boundary in the type", answer(200, "multipart/related", part + "--BND--"), kReceiveFailed, 0, 0},
        {"a single DICOM object instead of parts", answer(200, "application/dicom", "DICM"), kReceiveFailed,
         0, 0},
        {"boundary run into other text", answer(200, kMultipart, part + "--BNDX\r\n\r\nx\r\n--BND--"),
         kReceiveFailed, 0, 0},
        {"refused", answer(401, "text/plain", "who are you"), -401, 0, 0},
        {"a part that is not DICOM is listed as failed",
         answer(200, kMultipart, part + "--BND\r\nContent-Type: text/html\r\n\r\n<html>\r\n--BND--"), kOk, 1,
         1},
        {"a part without a DICOM file is listed as failed",
         answer(200, kMultipart, "--BND\r\nContent-Type: application/dicom\r\n\r\nnot dicom\r\n--BND--"), kOk,
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps file counts from adding up.
        TempDir dir;
        ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
        const GetRun run = runGet([&](PeerLink& link) { link.sendText(c.reply); });
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.files.size(), c.files);
        EXPECT_EQ(run.failed.size(), c.failed);
    }
}

TEST(WadoAnswer, EndlessPreambleEndsAtItsLimit) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    const auto start = Clock::now();
    const GetRun run =
        runGet([](PeerLink& link) { streamForever(link, kMultipart, "", std::string(16384, 'x')); });
    EXPECT_EQ(run.code, kReceiveFailed);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
}

// A non-JSON body fails to parse, and a server error gives its negated status. A 204 means no
// matches and succeeds, and an endless list is cut off at a limit. In no case do studies reach the
// caller.
TEST(QidoAnswer, FaultyAnswersGiveTheirCodes) {
    struct Case {
        const char* name;
        std::function<void(PeerLink&)> reply;
        int code;
    };
    const Case cases[] = {
        {"not JSON", [](PeerLink& l) { l.sendText(answer(200, "application/dicom+json", "<html>")); },
         kReceiveFailed},
        {"server error", [](PeerLink& l) { l.sendText(answer(500, "text/plain", "boom")); }, -500},
        {"no studies",
         [](PeerLink& l) { l.sendText("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"); }, kOk},
        {"endless list",
         [](PeerLink& l) { streamForever(l, "application/dicom+json", "[", std::string(65536, ' ')); },
         kReceiveFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StudyRecord> studies;
        const auto start = Clock::now();
        EXPECT_EQ(runFind([&](PeerLink& l, const std::string&) { c.reply(l); }, studies), c.code);
        // Every case, the endless one included, must end within 20 seconds.
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 20.0);
        EXPECT_TRUE(studies.empty());
    }
}

TEST(QidoAnswer, CredentialsGoAsBasicAuthenticationAndNeverIntoTheLog) {
    TempDir dir;
    // Any log already open is closed so that this run writes into the temporary directory.
    vel::closeLog();
    fs::create_directories(dir.path() / "log");
    vel::openLogAt(dir.path() / "log");
    std::string head;
    std::vector<StudyRecord> studies;
    const int code = runFind(
        [&](PeerLink& l, const std::string& h) {
            head = h;
            // The broken JSON makes the find fail after the request has gone out, so the log gets
            // an entry for the call.
            l.sendText(answer(200, "application/dicom+json", "[{]"));
        },
        studies, "user", "s3cret");
    // Closing the log flushes it before it is read.
    vel::closeLog();
    EXPECT_EQ(code, kReceiveFailed);
    // The credentials must travel as an HTTP Basic Authorization header, alongside the JSON Accept
    // header and the patient name query.
    EXPECT_NE(head.find("Authorization: Basic dXNlcjpzM2NyZXQ=\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Accept: application/dicom+json\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("PatientName=DOE"), std::string::npos) << head;
    const auto log = readFile(dir.path() / "log" / "veldor.log");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("dicomWebFind:"), std::string::npos) << text;
    // Neither the password nor its Basic-encoded form may appear in the log.
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("dXNlcjpzM2NyZXQ"), std::string::npos);
}

TEST(DicomWebEcho, NoServerIsUnreachable) {
    // Nothing listens on port 1 of the loopback, so the echo reports an association failure.
    EXPECT_EQ(dicomWebEcho({"http://127.0.0.1:1/dw", "", ""}), kAssociationFailed);
}
