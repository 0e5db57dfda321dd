/*
 * Drives the client's network calls (echoServer, findStudies, getStudy) against a FakePeer whose
 * scripted lambda plays the remote side over a PeerLink. Each test's handler accepts the
 * association, reads the client's request, and answers with hand-built messages or raw PDUs. The
 * client call then runs against peer.port(), and the test checks its return code, the decoded
 * query keys, the collected studies, the written files, the failure list and the progress reports.
 * Retrieve tests point VELDOR_PACS_DIR at a TempDir through ScopedEnv, so stored objects land
 * where the test can inspect them. runGet gathers the three getStudy callbacks into a GetRun.
 */
#include "fake_peer.h"
#include "load/log.h"
#include "net/identifier.h"
#include "net/one_shot.h"
#include "net/pdu.h"
#include "net/services.h"
#include "net/uids.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pacs;
using namespace nettest;
namespace fs = std::filesystem;

namespace {

constexpr Timeouts kFast{2000, 2000, 300, 20000};
constexpr std::string_view kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr std::string_view kMr = "1.2.840.10008.5.1.4.1.1.4";

// Builds an encoded study-level match. The padded " ID7 " and the callers' padded names let the
// find tests check that the client trims surrounding spaces.
std::vector<uint8_t> studyIdentifier(const std::string& name, const std::string& uid) {
    const IdentifierElement e[] = {
        {kStudyDate, "20240102"}, {kPatientName, name}, {kPatientId, " ID7 "}, {kStudyInstanceUid, uid}};
    return encodeIdentifier(e);
}

// A C-STORE sub-operation from the peer; false when the client's answer does not come.
bool sendStore(PeerLink& link, std::string_view sopClass, std::string_view instance, uint16_t id,
               uint16_t& answeredStatus) {
    // The same twelve bytes serve as the data set of every sub-operation; only the command differs
    // between calls.
    const std::vector<uint8_t> data = {0x10, 0x00, 0x10, 0x00, 4, 0, 0, 0, 'A', '^', 'B', ' '};
    PeerMessage rsp;
    if (!link.sendMessage(link.contextFor(sopClass), storeRequest(sopClass, instance, id), data) ||
        !link.readMessage(rsp))
        return false;
    // The status is recorded even when the answer is the wrong kind or id. The result is true only
    // when a C-STORE-RSP answers this very message id.
    answeredStatus = rsp.command.number(kStatus);
    return rsp.command.number(kCommandField) == kCStoreRsp &&
           rsp.command.number(kMessageIdBeingRespondedTo) == id;
}

// The (0002,0010) value of a file written by the client.
std::string fileTransferSyntax(const fs::path& path) {
    const auto content = readFile(path);
    const std::string text(content.begin(), content.end());
    // Built with an explicit length of 6 because the tag bytes contain NULs, which would end a
    // plain literal early.
    const std::string key("\x02\x00\x10\x00UI", 6);
    const size_t at = text.find(key);
    // A file without this element yields an empty string rather than an error.
    if (at == std::string::npos) return {};
    // The two bytes after the key are the value length, low byte first: bytes 0x14,0x00 give 20
    // characters.
    const size_t len = uint8_t(text[at + 6]) | uint8_t(text[at + 7]) << 8;
    std::string ts = text.substr(at + 8, len);
    while (!ts.empty() && ts.back() == '\0') ts.pop_back();
    return ts;
}

// Records one retrieve: code is getStudy's result, files and failed are filled by the callbacks in
// arrival order, and progress keeps each (done, total) report as it came.
struct GetRun {
    int code = 0;
    std::vector<fs::path> files;
    std::vector<std::pair<fs::path, std::string>> failed;
    std::vector<std::pair<int, int>> progress;
};

GetRun runGet(const FakePeer& peer) {
    GetRun run;
    GetCallbacks cb;
    // The lambdas capture run by reference and fill it while getStudy runs.
    cb.fileReceived = [&](const fs::path& p) { run.files.push_back(p); };
    cb.fileFailed = [&](const fs::path& p, const std::string& why) { run.failed.emplace_back(p, why); };
    cb.progress = [&](int done, int total) { run.progress.emplace_back(done, total); };
    run.code = getStudy("127.0.0.1", peer.port(), "PEER", "VELDOR", "1.2.3", cb, kFast);
    return run;
}

} // namespace

TEST(EchoAnswer, OnlyTheKindOfResponseCounts) {
    struct Case {
        const char* name;
        uint16_t field;
        std::optional<uint16_t> status;
        int expected;
    };
    // Only the response's command field decides the result. A failure status or no status at all
    // still gives kOk, while a C-FIND-RSP in place of a C-ECHO-RSP gives kUnexpectedResponse.
    const Case cases[] = {
        {"success", kCEchoRsp, 0x0000, kOk},
        {"failure status still reachable", kCEchoRsp, 0xA700, kOk},
        {"no status at all", kCEchoRsp, std::nullopt, kOk},
        {"wrong response kind", kCFindRsp, 0x0000, kUnexpectedResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePeer peer([&](PeerLink& link) {
            PeerMessage rq;
            if (!link.accept() || !link.readMessage(rq)) return;
            link.sendMessage(rq.contextId, echoResponse(c.field, c.status));
            link.answerRelease();
        });
        EXPECT_EQ(echoServer("127.0.0.1", peer.port(), "PEER", "", kFast), c.expected);
    }
}

TEST(EchoAnswer, NoDataSetFlagCompletesTheMessageEvenAfterDataPdvs) {
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        if (!link.accept() || !link.readMessage(rq)) return;
        const auto command = encodeCommand(echoResponse(kCEchoRsp, 0));
        // First PDV: length 4 covers the context id, control byte 0x00 (a data-set fragment, not
        // the last one) and two value bytes.
        std::vector<uint8_t> body = concat({be32(4), {rq.contextId, 0x00, 'x', 'y'}});
        // Second PDV: control byte 0x03 marks the last command fragment, and its length adds 2 for
        // the context id and the control byte.
        body = concat({body, be32(uint32_t(command.size() + 2)), {rq.contextId, 0x03}, command});
        // Both PDVs travel in one P-DATA-TF. The client must end the message on the command's
        // last-fragment flag and not wait for a final data fragment.
        link.sendPdu(kPDataTf, body);
        link.answerRelease();
    });
    EXPECT_EQ(echoServer("127.0.0.1", peer.port(), "PEER", "", kFast), kOk);
}

TEST(FindQuery, SendsTheKeysItIsGiven) {
    struct Case {
        const char* name;
        std::string patient, date, modality;
        Identifier expected;
    };
    // The expected keys show the encoding. Odd-length values get one trailing space: "STUDY"
    // becomes "STUDY " and the 17-character date range becomes 18 characters. "CT" is even and
    // stays as is. An empty patient becomes the wildcard "* ", and empty keys are still sent as
    // empty return keys.
    const Case cases[] = {
        {"every field empty still asks for date and modalities",
         "",
         "",
         "",
         {{kStudyDate, ""},
          {kStudyTime, ""},
          {kAccessionNumber, ""},
          {kQueryRetrieveLevel, "STUDY "},
          {kModalitiesInStudy, ""},
          {kStudyDescription, ""},
          {kPatientName, "* "},
          {kPatientId, ""},
          {kStudyInstanceUid, ""}}},
        {"every field given",
         "DOE^J",
         "20240101-20241231",
         "CT",
         {{kStudyDate, "20240101-20241231 "},
          {kStudyTime, ""},
          {kAccessionNumber, ""},
          {kQueryRetrieveLevel, "STUDY "},
          {kModalitiesInStudy, "CT"},
          {kStudyDescription, ""},
          {kPatientName, "DOE^J "},
          {kPatientId, ""},
          {kStudyInstanceUid, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Identifier sent;
        FakePeer peer([&](PeerLink& link) {
            PeerMessage rq;
            if (!link.accept() || !link.readMessage(rq)) return;
            sent = decodeIdentifier(rq.dataSet);
            link.sendMessage(rq.contextId, findResponse(0x0000, false));
            link.answerRelease();
        });
        std::vector<StudyRecord> studies;
        EXPECT_EQ(
            findStudies("127.0.0.1", peer.port(), "PEER", "", c.patient, c.date, c.modality, studies, kFast),
            kOk);
        EXPECT_EQ(sent, c.expected);
    }
}

TEST(FindAnswer, CollectsPendingStudiesAndReturnsTheFinalStatus) {
    struct Case {
        const char* name;
        std::optional<uint16_t> finalStatus;
        int expected;
    };
    // The expected codes are the final status negated: 0xA700 gives -42752 and 0xFF01 gives
    // -65281. With no status the result is -65535, which is -0xFFFF.
    const Case cases[] = {
        {"success", 0x0000, kOk},
        {"failure keeps what came", 0xA700, -42752},
        {"pending-warning ends the query", 0xFF01, -65281},
        {"no status", std::nullopt, -65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePeer peer([&](PeerLink& link) {
            PeerMessage rq;
            if (!link.accept() || !link.readMessage(rq)) return;
            // The first and third answers carry identifiers and the second carries none. So
            // exactly two studies are expected in every case, failures included.
            link.sendMessage(rq.contextId, findResponse(0xFF00, true), studyIdentifier(" DOE^J ", "1.2.3"));
            link.sendMessage(rq.contextId, findResponse(0xFF00, false));
            link.sendMessage(rq.contextId, findResponse(0xFF00, true), studyIdentifier("ROE", "1.2.4"));
            auto last = findResponse(c.finalStatus.value_or(0), false);
            // For the no-status case, the final answer loses the last element it was built with.
            if (!c.finalStatus) last.pop_back();
            link.sendMessage(rq.contextId, last);
            link.answerRelease();
        });
        std::vector<StudyRecord> studies;
        EXPECT_EQ(findStudies("127.0.0.1", peer.port(), "PEER", "", "", "", "", studies, kFast), c.expected);
        // Values come back trimmed: " DOE^J " and " ID7 " lose their spaces, and a key the
        // identifier lacks reads as empty.
        ASSERT_EQ(studies.size(), 2u);
        EXPECT_EQ(studies[0].patientName, "DOE^J");
        EXPECT_EQ(studies[0].patientId, "ID7");
        EXPECT_EQ(studies[0].studyDate, "20240102");
        EXPECT_EQ(studies[0].studyInstanceUid, "1.2.3");
        EXPECT_EQ(studies[0].studyDescription, "");
        EXPECT_EQ(studies[1].studyInstanceUid, "1.2.4");
    }
}

TEST(GetFault, AbortInTheMiddleKeepsWhatArrived) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        uint16_t status = 0;
        if (!link.accept() || !link.readMessage(rq) || !sendStore(link, kCt, "1.2.3.1", 100, status)) return;
        // One remaining sub-operation is announced, then an A-ABORT PDU with an all-zero four-byte
        // body replaces the rest. The peer waits for the client to drop the link.
        link.sendMessage(rq.contextId, getResponse(0xFF00, 1));
        const uint8_t abort[4] = {0, 0, 0, 0};
        link.sendPdu(kAbort, abort);
        link.waitForClose();
    });
    const GetRun run = runGet(peer);
    EXPECT_EQ(run.code, kReceiveFailed);
    ASSERT_EQ(run.files.size(), 1u);
    // The object received before the abort is kept. Its path is the instance uid's folder plus a
    // per-retrieve counter.
    EXPECT_EQ(run.files[0], dir.path() / "1.2.3.1" / "recv_0000.dcm");
    EXPECT_TRUE(fs::is_regular_file(run.files[0]));
    // {1,0} is the first file reported before any total was known. {1,2} is that one done plus the
    // pending answer's remaining 1.
    EXPECT_EQ(run.progress, (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}}));
}

TEST(GetFault, FinalFailureStatusIsReturnedNegated) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        uint16_t status = 0;
        if (!link.accept() || !link.readMessage(rq) || !sendStore(link, kMr, "1.2.3.2", 5, status)) return;
        link.sendMessage(rq.contextId, getResponse(0xA702, 0));
        link.answerRelease();
    });
    const GetRun run = runGet(peer);
    // The final failure status comes back negated even though one object was stored and kept.
    EXPECT_EQ(run.code, -0xA702);
    EXPECT_EQ(run.files.size(), 1u);
}

TEST(GetFault, ClimbingInstanceUidLandsInMisc) {
    TempDir dir;
    const fs::path base = dir.path() / "pacs";
    ScopedEnv env("VELDOR_PACS_DIR", base.c_str());
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        uint16_t status = 0;
        if (!link.accept() || !link.readMessage(rq)) return;
        // Both instance uids contain ".." components, and neither may lead outside the storage
        // folder.
        if (!sendStore(link, kCt, "../../escaped", 1, status) ||
            !sendStore(link, kCt, "1.2/../..", 2, status))
            return;
        link.sendMessage(rq.contextId, getResponse(0x0000, 0));
        link.answerRelease();
    });
    const GetRun run = runGet(peer);
    EXPECT_EQ(run.code, kOk);
    // Both land in misc, numbered in arrival order.
    EXPECT_EQ(run.files,
              (std::vector<fs::path>{base / "misc" / "recv_0000.dcm", base / "misc" / "recv_0001.dcm"}));
    size_t everywhere = 0;
    // Counting from the TempDir, one level above base, catches a file written outside base as well
    // as inside it.
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) everywhere += e.is_regular_file();
    EXPECT_EQ(everywhere, 2u);
}

TEST(GetFault, ObjectThatCannotBeWrittenIsRefusedListedAndLogged) {
    TempDir dir;
    const fs::path blocker = dir.path() / "file";
    // VELDOR_PACS_DIR names a regular file, so creating the study folder beneath it fails with
    // ENOTDIR.
    std::ofstream(blocker) << "x";
    ScopedEnv env("VELDOR_PACS_DIR", blocker.c_str());
    // The log is closed and reopened in the test's own folder so that its lines can be read back
    // afterwards.
    vel::closeLog();
    fs::create_directories(dir.path() / "log");
    vel::openLogAt(dir.path() / "log");
    uint16_t answered = 0;
    FakePeer peer([&](PeerLink& link) {
        PeerMessage rq;
        if (!link.accept() || !link.readMessage(rq) || !sendStore(link, kCt, "1.2.9", 1, answered)) return;
        link.sendMessage(rq.contextId, getResponse(0xB000, 0));
        link.answerRelease();
    });
    const GetRun run = runGet(peer);
    // Closed before reading so that every line written is in the file.
    vel::closeLog();
    // The client refuses the unwritable store with 0xA700, and the retrieve still runs to the
    // peer's final answer.
    EXPECT_EQ(answered, 0xA700);
    EXPECT_TRUE(run.files.empty());
    EXPECT_EQ(run.code, -0xB000);
    // The failure names the path the object was meant for. The reason is the system's text for
    // ENOTDIR, and the logged line must carry both.
    const fs::path meant = blocker / "1.2.9" / "recv_0000.dcm";
    ASSERT_EQ(run.failed.size(), 1u);
    EXPECT_EQ(run.failed[0].first, meant);
    EXPECT_EQ(run.failed[0].second, std::strerror(ENOTDIR));
    const auto log = readFile(dir.path() / "log" / "veldor.log");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("storeReceivedObject: не записан " + meant.string() + " — " + std::strerror(ENOTDIR)),
              std::string::npos)
        << text;
}

TEST(GetFault, UnexpectedMessageEndsTheRetrieve) {
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        if (!link.accept() || !link.readMessage(rq)) return;
        // An echo response arrives where a retrieve answer belongs.
        link.sendMessage(rq.contextId, echoResponse(kCEchoRsp, 0));
        link.answerRelease();
    });
    EXPECT_EQ(runGet(peer).code, kUnexpectedMessage);
}

TEST(GetStorage, FileNamesTheTransferSyntaxOfTheContextUsed) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        AcceptPolicy policy;
        // Only the CT class is listed for explicit little endian, so the two sub-operations arrive
        // on contexts with different transfer syntaxes.
        policy.explicitLe = {std::string(kCt)};
        uint16_t status = 0;
        if (!link.accept(policy) || !link.readMessage(rq)) return;
        if (!sendStore(link, kCt, "1.2.7.1", 1, status) || !sendStore(link, kMr, "1.2.7.2", 2, status))
            return;
        link.sendMessage(rq.contextId, getResponse(0x0000, 0));
        link.answerRelease();
    });
    const GetRun run = runGet(peer);
    ASSERT_EQ(run.code, kOk);
    ASSERT_EQ(run.files.size(), 2u);
    // Each file's meta header names the transfer syntax of the context its object came on:
    // explicit little endian for CT, implicit little endian for MR.
    EXPECT_EQ(fileTransferSyntax(run.files[0]), "1.2.840.10008.1.2.1");
    EXPECT_EQ(fileTransferSyntax(run.files[1]), "1.2.840.10008.1.2");
    // The counter runs across the whole retrieve, so the second object is recv_0001 even in a
    // folder of its own.
    EXPECT_EQ(run.files[1], dir.path() / "1.2.7.2" / "recv_0001.dcm");
}

TEST(GetStorage, RemainingSubOperationsSetTheTotal) {
    TempDir dir;
    ScopedEnv env("VELDOR_PACS_DIR", dir.path().c_str());
    FakePeer peer([](PeerLink& link) {
        PeerMessage rq;
        uint16_t status = 0;
        if (!link.accept() || !link.readMessage(rq)) return;
        // A pending answer with 3 remaining comes before any store. After each store, another
        // pending answer reports 2, 1 and 0.
        link.sendMessage(rq.contextId, getResponse(0xFF00, 3));
        for (uint16_t i = 0; i < 3; ++i) {
            if (!sendStore(link, kMr, "1.2.8", uint16_t(10 + i), status)) return;
            link.sendMessage(rq.contextId, getResponse(0xFF00, uint16_t(2 - i)));
        }
        // The final answer carries no remaining count.
        link.sendMessage(rq.contextId, getResponse(0x0000, std::nullopt));
        link.answerRelease();
    });
    const GetRun run = runGet(peer);
    EXPECT_EQ(run.code, kOk);
    // Trace: pending 3 gives {0,3}. Each store adds one done, and each pending answer sets the
    // total to done plus remaining (1+2, 2+1, 3+0). The final answer without a count keeps total 3
    // for the eighth entry.
    EXPECT_EQ(run.progress, (std::vector<std::pair<int, int>>{
                                {0, 3}, {1, 3}, {1, 3}, {2, 3}, {2, 3}, {3, 3}, {3, 3}, {3, 3}}));
    EXPECT_EQ(run.files.size(), 3u);
}
