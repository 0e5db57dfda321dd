/*
 * Checks the exit codes and log text of pacs::pacsTest when the run fails before any server
 * answers: an unopenable log, no association, and an over-long called AE title.
 */
#include "net/pacs_test.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {

// A port from freePort, on which no server in this test listens.
std::string closedPort() { return std::to_string(freePort()); }

} // namespace

TEST(NetworkTestRun, LogThatCannotBeOpenedEndsWith10) {
    TempDir dir;
    // The missing subfolder is never created, so the log cannot be opened.
    EXPECT_EQ(pacs::pacsTest({"127.0.0.1", closedPort(), "X", (dir.path() / "missing" / "t.log").string()}),
              pacs::kLogNotOpened);
}

TEST(NetworkTestRun, NoAssociationEndsWith11AndSaysSo) {
    struct Case {
        const char* name;
        std::string port, expectedPort;
    };
    const std::string port = closedPort();
    // A port that is not a number or lies above 65535 is logged as 0.
    const Case cases[] = {
        {"nothing listening", port, port},
        {"port that is not a number", "42x", "0"},
        {"port out of range", "70000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto log = dir.path() / "t.log";
        EXPECT_EQ(pacs::pacsTest({"127.0.0.1", c.port, "SOMEAE", log.string()}), pacs::kNotAssociated);
        const auto bytes = readFile(log);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  "host=127.0.0.1 port=" + c.expectedPort + " called=SOMEAE\nASSOCIATE FAILED\n");
    }
}

TEST(NetworkTestRun, LongAeTitleIsCut) {
    TempDir dir;
    const auto log = dir.path() / "t.log";
    const std::string longAe(80, 'A');
    pacs::pacsTest({"127.0.0.1", closedPort(), longAe, log.string()});
    const auto bytes = readFile(log);
    const std::string text(bytes.begin(), bytes.end());
    // An 80-character title appears in the log cut to 63 characters.
    EXPECT_NE(text.find(" called=" + std::string(63, 'A') + "\n"), std::string::npos) << text;
}
