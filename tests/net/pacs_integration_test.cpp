// The client against real PACS (Orthanc over DIMSE and DICOMweb, dcmqrscp) on loopback, loaded with
// real files.

#include "dicom/dicom_reader.h"
#include "net/pacs_client.h"
#include "net/pacs_test.h"

#include "pacs_servers.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

using namespace pacs;
using namespace nettest;
namespace fs = std::filesystem;

namespace {

// The three sample studies: the date tests place this one in 2001 and the CT and MR studies in
// 2004.
const std::string kDaikonStudy = "0.0.0.0.2.8811.20010413115754.12432";
const std::string kCtStudy = "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322";
const std::string kMrStudy = "1.3.6.1.4.1.5962.1.2.4.20040826185059.5457";

struct Kind {
    const char* name;
    std::unique_ptr<PacsServer> (*start)();
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

// Drops trailing spaces and NULs, the padding DICOM adds to make a value's length even.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Study UIDs as found; the records keep a UID's NUL padding, which is no part of the UID.
std::set<std::string> studyUids(const std::vector<StudyRecord>& studies) {
    std::set<std::string> out;
    for (const StudyRecord& s : studies) out.insert(trimmed(s.studyInstanceUid));
    return out;
}

// The source images of the sample files by (study, instance number).
std::map<std::pair<std::string, int>, vel::DicomImage> sourceImages() {
    std::map<std::pair<std::string, int>, vel::DicomImage> out;
    for (const fs::path& f : sampleFiles()) {
        vel::DicomImage image;
        if (vel::readDicomFile(f, image)) out[{image.studyUid, image.instanceNumber}] = std::move(image);
    }
    return out;
}

std::string readText(const fs::path& p) {
    const auto bytes = readFile(p);
    const std::string text(bytes.begin(), bytes.end());
    // Keeps at most the last 400000 bytes: a 1000000-byte log yields bytes 600000 onward.
    return text.substr(text.size() > 400000 ? text.size() - 400000 : 0);
}

// SetUp runs per test, so every test starts its own server loaded with the sample files.
class RealPacs : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        server_ = GetParam().start();
        ASSERT_TRUE(server_) << GetParam().name << " did not start";
        ASSERT_TRUE(loadFiles(*server_, sampleFiles())) << "storescu could not load the sample files";
    }

    void TearDown() override {
        // The server log is printed only for a failed test.
        if (HasFailure() && server_) std::cerr << readText(server_->dir.path() / "server.log");
    }

    // The server as the dialog names it: its DICOMweb address when it has one.
    PacsTarget target() const {
        // The DICOMweb form carries the URL and credentials with no port or AE titles. The DIMSE
        // form carries loopback, the port, the server's AE and the calling AE VELDOR, with empty
        // credentials.
        if (!server_->url.empty()) return {server_->url, 0, "", "", server_->user, server_->password};
        return {"127.0.0.1", server_->port, server_->ae, "VELDOR", "", ""};
    }

    int findAll(std::vector<StudyRecord>& studies, const std::string& name = "",
                const std::string& date = "") {
        // Empty name and date mean no filter; FindListsEveryStudy relies on that to get all three
        // studies.
        return pacsFind(target(), name, date, "", studies);
    }

    std::unique_ptr<PacsServer> server_;
    TempDir received_;
    ScopedEnv pacsDir_{"VELDOR_PACS_DIR", received_.path().c_str()};
};

} // namespace

TEST_P(RealPacs, EchoSucceeds) { EXPECT_EQ(pacsEcho(target()), kOk); }

TEST_P(RealPacs, WrongCalledAeOrPasswordIsRefused) {
    PacsTarget wrong = target();
    wrong.calledAe = "NOT-THE-AE";
    wrong.password = "not-the-password";
    // The expected code depends on the protocol: a DIMSE target must fail the association, a
    // DICOMweb one must return -401.
    EXPECT_EQ(pacsEcho(wrong), server_->url.empty() ? kAssociationFailed : -401);
    std::vector<StudyRecord> studies;
    EXPECT_NE(pacsFind(wrong, "", "", "", studies), kOk);
    // A refused find must leave the output empty.
    EXPECT_TRUE(studies.empty());
}

TEST_P(RealPacs, FindListsEveryStudy) {
    std::vector<StudyRecord> studies;
    ASSERT_EQ(findAll(studies), kOk);
    EXPECT_EQ(studyUids(studies), (std::set<std::string>{kDaikonStudy, kCtStudy, kMrStudy}));
    for (const StudyRecord& s : studies)
        if (trimmed(s.studyInstanceUid) == kCtStudy) {
            EXPECT_EQ(s.patientName, "CompressedSamples^CT1");
            EXPECT_EQ(s.studyDate, "20040119");
        }
}

TEST_P(RealPacs, FindByPatientName) {
    struct Case {
        const char* name;
        std::string patient;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"exact name", "CompressedSamples^CT1", {kCtStudy}},
        {"wildcard", "CompressedSamples^M*", {kMrStudy}},
        {"nobody", "NOBODY^HERE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StudyRecord> studies;
        EXPECT_EQ(findAll(studies, c.patient), kOk);
        EXPECT_EQ(studyUids(studies), c.expected);
    }
}

TEST_P(RealPacs, FindByDateRange) {
    struct Case {
        const char* name;
        std::string range;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"2004", "20040101-20041231", {kCtStudy, kMrStudy}},
        {"2001", "20010101-20011231", {kDaikonStudy}},
        {"summer 2004 only", "20040601-20040901", {kMrStudy}},
        {"nothing in 1990", "19900101-19901231", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StudyRecord> studies;
        EXPECT_EQ(findAll(studies, "", c.range), kOk);
        EXPECT_EQ(studyUids(studies), c.expected);
    }
}

TEST_P(RealPacs, GetWritesFilesThatReadBackWithTheSourcePixels) {
    const auto sources = sourceImages();
    for (const std::string& study : {kDaikonStudy, kCtStudy}) {
        SCOPED_TRACE(study);
        std::vector<fs::path> files;
        int lastDone = 0, lastTotal = 0;
        GetCallbacks cb;
        cb.fileReceived = [&](const fs::path& p) { files.push_back(p); };
        // Only the last report is kept. After success both values must equal the number of files
        // for the study.
        cb.progress = [&](int done, int total) { lastDone = done, lastTotal = total; };
        ASSERT_EQ(pacsGet(target(), study, cb), kOk);
        const size_t expected = std::count_if(sources.begin(), sources.end(),
                                              [&](const auto& s) { return trimmed(s.first.first) == study; });
        ASSERT_EQ(files.size(), expected);
        EXPECT_EQ(lastDone, int(expected));
        EXPECT_EQ(lastTotal, int(expected));
        for (const fs::path& f : files) {
            SCOPED_TRACE(f.string());
            EXPECT_TRUE(f.string().starts_with(received_.path().string()));
            vel::DicomImage image;
            ASSERT_TRUE(vel::readDicomFile(f, image));
            // Both keys come from readDicomFile, so the downloaded image's own study UID and
            // instance number find its source.
            const auto source = sources.find({image.studyUid, image.instanceNumber});
            ASSERT_NE(source, sources.end());
            EXPECT_EQ(image.rows, source->second.rows);
            EXPECT_EQ(image.columns, source->second.columns);
            // The whole pixel buffers must be identical, not merely equal in size.
            EXPECT_TRUE(image.pixels == source->second.pixels) << "pixels differ";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RealPacs,
                         ::testing::Values(Kind{"Orthanc", startOrthanc}, Kind{"dcmqrscp", startDcmqrscp},
                                           Kind{"OrthancDicomWeb", startOrthancDicomWeb}),
                         [](const auto& info) { return std::string(info.param.name); });
