// The command line of the viewer.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vel;

TEST(CommandLine, SelftestFolderOnlyWhenNotAnOption) {
    // --mpr right after --selftest is an option, so the output folder defaults to selftest_out and
    // the flag still applies; a plain word there is taken as the folder and later words are paths.
    CommandLine a = parseCommandLine({"--selftest", "--mpr"});
    EXPECT_TRUE(a.selftest);
    EXPECT_TRUE(a.openMpr);
    EXPECT_EQ(a.selftestDir, "selftest_out");
    CommandLine b = parseCommandLine({"--selftest", "out dir", "study"});
    EXPECT_EQ(b.selftestDir, "out dir");
    EXPECT_EQ(b.paths, std::vector<std::filesystem::path>({"study"}));
}

TEST(CommandLine, LinksPathsAndFlags) {
    CommandLine c =
        parseCommandLine({"a.dcm", "https://x/1", "--vr", "b", "http://y/2", "HTTP://not-a-link", "ftp://z"});
    EXPECT_EQ(c.link, "http://y/2"); // of several links the last one
    EXPECT_EQ(c.paths, std::vector<std::filesystem::path>({"a.dcm", "b", "HTTP://not-a-link", "ftp://z"}));
    EXPECT_TRUE(c.openVr);
    EXPECT_FALSE(c.openMpr);
}

TEST(CommandLine, PacstestTakesUpToFourWordsAndEndsTheScan) {
    CommandLine a = parseCommandLine({"--pacstest"});
    EXPECT_TRUE(a.pacstest);
    EXPECT_TRUE(a.pacsArgs.empty());
    // The four words after --pacstest are its arguments; "extra" is neither an argument nor a
    // path, so only x.dcm, given before the flag, is a path.
    CommandLine b = parseCommandLine({"x.dcm", "--pacstest", "10.0.0.1", "104", "PACS", "log.txt", "extra"});
    EXPECT_EQ(b.pacsArgs, std::vector<std::string>({"10.0.0.1", "104", "PACS", "log.txt"}));
    EXPECT_EQ(b.paths.size(), 1u);
}

TEST(Startup, DemoStudyBesideTheExecutable) {
    auto root = std::filesystem::temp_directory_path() / "veldor-demo-lookup";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "demo");
    // From a folder named bin, the demo study is the sibling folder demo.
    EXPECT_EQ(demoStudyFolder(root / "bin"), root / "demo");
    std::filesystem::remove_all(root);
}

TEST(Startup, DemoStudyOfAnInstalledCopy) {
    // The process id keeps the folder apart from other test runs; an executable in usr/bin finds
    // its demo under usr/share/veldor/demo.
    auto root =
        std::filesystem::temp_directory_path() / ("veldor-demo-installed-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "usr" / "bin");
    std::filesystem::create_directories(root / "usr" / "share" / "veldor" / "demo");
    EXPECT_EQ(demoStudyFolder(root / "usr" / "bin"), root / "usr" / "share" / "veldor" / "demo");
    std::filesystem::remove_all(root);
}

TEST(Startup, QtPlatformKeepsAFallbackOnWayland) {
    struct Case {
        const char* current;
        const char* session;
        const char* desktop;
        const char* chosen;
    };
    // Columns are the current platform setting, the session type and the desktop; an empty chosen
    // value leaves Qt to pick.
    const Case cases[] = {
        {"", "x11", "KDE:plasma", ""},                   // Qt's own choice
        {"", "", "", ""},                                // nothing known: Qt's own choice
        {"", "wayland", "KDE:plasma", "wayland;xcb"},    // native first, XWayland when that fails
        {"", "wayland", "ubuntu:GNOME:", "xcb;wayland"}, // GNOME: Qt prefers xcb there
        {"wayland", "", "", "wayland;xcb"},              // asked for, but not at any price
        {"offscreen", "wayland", "KDE", "offscreen"},    // any other explicit choice stays
        {"wayland;xcb", "wayland", "", "wayland;xcb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + "|" + c.session + "|" + c.desktop);
        EXPECT_EQ(qtPlatformChoice(c.current, c.session, c.desktop), c.chosen);
    }
}
