// The network test run (--pacstest), from the function and from the viewer binary, and veldor-cli pacs,
// against a real Orthanc.

#include "net/pacs_test.h"

#include "pacs_servers.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace nettest;
namespace fs = std::filesystem;

namespace {

// Study UIDs that the log's GET lines name: the first is the study of the 20 daikon files, the
// second the CT sample's study, which holds one file.
const std::string kDaikonStudy = "0.0.0.0.2.8811.20010413115754.12432";
const std::string kCtStudy = "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322";

// Splits a file into lines; getline drops each newline, so a final newline adds no empty last
// line.
std::vector<std::string> linesOf(const fs::path& p) {
    const auto bytes = readFile(p);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts the lines that begin with prefix, so a check can match a log line without its variable
// tail.
size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(prefix); }));
}

// Each test gets its own Orthanc loaded with the sample files, a work folder, and VELDOR_PACS_DIR
// pointed at a received folder inside it; SetUp stops the test at the first setup assertion that
// fails.
class OrthancRun : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = startOrthanc();
        ASSERT_TRUE(server_) << "Orthanc did not start";
        ASSERT_TRUE(loadFiles(*server_, sampleFiles()));
    }

    std::string port() const { return std::to_string(server_->port); }

    // Checks a log of the network test run against a server holding the sample files.
    void expectFullLog(const fs::path& log) {
        const auto lines = linesOf(log);
        // At least the host, association and echo lines must be there before they are indexed.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "host=127.0.0.1 port=" + port() + " called=ORTHANC");
        EXPECT_EQ(lines[1], "ASSOCIATE OK (maxPdu=16384)");
        EXPECT_EQ(lines[2], "ECHO rc=0");
        // One "FIND: " line per study, three in all: the daikon study, the CT and the MR.
        EXPECT_EQ(countStarting(lines, "FIND: "), 3u);
        EXPECT_EQ(countStarting(lines, "FIND rc=0 studies=3"), 1u);
        // Only two of the three GET lines are matched by prefix; the third study's single file
        // still shows in the FILE count, 20 + 1 + 1 = 22.
        EXPECT_EQ(countStarting(lines, "GET " + kDaikonStudy + " rc=0 files+=20"), 1u);
        EXPECT_EQ(countStarting(lines, "GET " + kCtStudy + " rc=0 files+=1"), 1u);
        // Progress lines may repeat, so at least one must reach 20/20.
        EXPECT_GE(countStarting(lines, "GET progress: 20/20"), 1u);
        EXPECT_EQ(countStarting(lines, "  FILE "), 22u);
        // Each "  FILE " line carries a path after its seven-character prefix, and that file must
        // exist on disk.
        for (const std::string& l : lines) {
            if (!l.starts_with("  FILE ")) continue;
            EXPECT_TRUE(fs::is_regular_file(l.substr(7))) << l;
        }
        EXPECT_EQ(lines.back(), "TOTAL files=22");
    }

    std::unique_ptr<PacsServer> server_;
    TempDir work_;
    // Initialised after work_, which is declared above it, so the path can be built from the work
    // folder; received files land there rather than in the default application data folder.
    ScopedEnv pacsDir_{"VELDOR_PACS_DIR", (work_.path() / "received").c_str()};
};

} // namespace

TEST_F(OrthancRun, NetworkTestLogsEveryStepAndSucceeds) {
    const fs::path log = work_.path() / "pacs_test.log";
    // Runs the network test in-process with host, port, called AE and log path; 0 means every step
    // passed.
    EXPECT_EQ(pacs::pacsTest({"127.0.0.1", port(), "ORTHANC", log.string()}), 0);
    expectFullLog(log);
}

TEST_F(OrthancRun, ViewerBinaryRunsTheNetworkTestWithoutADisplay) {
    const fs::path viewer = builtProgram("veldor");
    // A build without the viewer skips the test rather than failing it.
    if (!fs::is_regular_file(viewer)) GTEST_SKIP() << "the viewer is not built here";
    const fs::path log = work_.path() / "pacs_test.log";
    // env -u removes DISPLAY and WAYLAND_DISPLAY, so the run must succeed with no display at all;
    // the viewer's own output goes to viewer.out and the log is checked exactly as for the
    // in-process run.
    EXPECT_EQ(runProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", viewer.string(), "--pacstest",
                          "127.0.0.1", port(), "ORTHANC", log.string()},
                         work_.path() / "viewer.out"),
              0);
    expectFullLog(log);
}

TEST_F(OrthancRun, CliFindsStudiesAsJsonLines) {
    const fs::path cli = builtProgram("veldor-cli");
    const fs::path out = work_.path() / "find.out";
    // The date range keeps only the studies dated 2004, and the calling AE VELCLI is one that
    // Orthanc has registered with find and get allowed.
    ASSERT_EQ(runProgram({cli.string(), "pacs", "find", "127.0.0.1", port(), "ORTHANC", "--date",
                          "20040101-20041231", "--calling", "VELCLI"},
                         out),
              0);
    const auto lines = linesOf(out);
    // Two studies fall in 2004; each is printed as one JSON object per line, starting with the
    // patient name.
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& l : lines) {
        EXPECT_TRUE(l.starts_with("{\"patientName\":\"CompressedSamples^")) << l;
        EXPECT_NE(l.find("\"studyDate\":\"2004"), std::string::npos) << l;
        EXPECT_NE(l.find("\"modalitiesInStudy\":"), std::string::npos) << l;
    }
}

TEST_F(OrthancRun, CliGetPrintsTheReceivedPaths) {
    const fs::path cli = builtProgram("veldor-cli");
    const fs::path out = work_.path() / "get.out";
    // get prints one line per received file, and the CT study holds one.
    ASSERT_EQ(runProgram({cli.string(), "pacs", "get", "127.0.0.1", port(), "ORTHANC", kCtStudy}, out), 0);
    const auto lines = linesOf(out);
    ASSERT_EQ(lines.size(), 1u);
    // The file sits one folder below the received folder set through VELDOR_PACS_DIR.
    EXPECT_EQ(fs::path(lines[0]).parent_path().parent_path(), work_.path() / "received");
    EXPECT_TRUE(fs::is_regular_file(lines[0]));
}

TEST_F(OrthancRun, CliReportsTheServiceCodeOnFailure) {
    const fs::path cli = builtProgram("veldor-cli");
    const fs::path out = work_.path() / "echo.out", err = work_.path() / "echo.err";
    // Orthanc checks the called AE, so WRONG-AE is refused: exit code 1 and a single stderr line
    // carrying the code.
    EXPECT_EQ(runProgram({cli.string(), "pacs", "echo", "127.0.0.1", port(), "WRONG-AE"}, out, err), 1);
    EXPECT_EQ(linesOf(err), std::vector<std::string>{"pacs echo: -1000"});
    // The same call with the right AE then succeeds, so the refusal left the server serving; both
    // runs write to the same files, which spawn opens for appending.
    EXPECT_EQ(runProgram({cli.string(), "pacs", "echo", "127.0.0.1", port(), "ORTHANC"}, out, err), 0);
}

// A fresh Orthanc with nothing loaded and no fixture.
TEST(EmptyOrthanc, NetworkTestWithoutStudiesEndsWith12) {
    const auto server = startOrthanc();
    ASSERT_TRUE(server);
    TempDir work;
    const fs::path log = work.path() / "pacs_test.log";
    EXPECT_EQ(pacs::pacsTest({"127.0.0.1", std::to_string(server->port), "ORTHANC", log.string()}),
              pacs::kNoFiles);
    const auto lines = linesOf(log);
    // Five lines: host, association, echo, a FIND with no studies and the total; with no studies
    // there are no "FIND: " or GET lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "FIND rc=0 studies=0");
    EXPECT_EQ(lines[4], "TOTAL files=0");
}

// The CLI gets an HTTP base address and a user instead of host, port and AE.
TEST(DicomWebOrthanc, CliTakesAnHttpAddressAndThePasswordFromTheEnvironment) {
    const auto server = startOrthancDicomWeb();
    ASSERT_TRUE(server);
    ASSERT_TRUE(loadFiles(*server, sampleFiles()));
    TempDir work;
    ScopedEnv received("VELDOR_PACS_DIR", (work.path() / "received").c_str());
    const fs::path cli = builtProgram("veldor-cli");
    const fs::path out = work.path() / "out", err = work.path() / "err";
    {
        // The password reaches the CLI only through the environment, and only inside this block.
        ScopedEnv password("VELDOR_PACS_PASSWORD", server->password.c_str());
        ASSERT_EQ(runProgram({cli.string(), "pacs", "find", server->url, "--user", server->user, "--date",
                              "20040101-20041231"},
                             out, err),
                  0);
        // The same 2004 date range gives the same two studies over DICOMweb.
        EXPECT_EQ(linesOf(out).size(), 2u);
        const fs::path got = work.path() / "got";
        ASSERT_EQ(runProgram({cli.string(), "pacs", "get", server->url, "--user", server->user, kCtStudy},
                             got, err),
                  0);
        const auto lines = linesOf(got);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(lines[0]));
        EXPECT_EQ(fs::path(lines[0]).parent_path().parent_path(), work.path() / "received");
    }
    // Past the block, with the password's ScopedEnv gone, the echo fails with exit 1 and this one
    // error line.
    const fs::path refused = work.path() / "refused";
    EXPECT_EQ(runProgram({cli.string(), "pacs", "echo", server->url, "--user", server->user}, out, refused),
              1);
    EXPECT_EQ(linesOf(refused), std::vector<std::string>{"pacs echo: -401"});
}
