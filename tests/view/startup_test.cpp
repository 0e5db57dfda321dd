// The command line of the viewer.

#include "app/startup.h"

#include <gtest/gtest.h>

using namespace vel;

TEST(CommandLine, SelftestFolderOnlyWhenNotAnOption) {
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
    CommandLine b = parseCommandLine({"x.dcm", "--pacstest", "10.0.0.1", "104", "PACS", "log.txt", "extra"});
    EXPECT_EQ(b.pacsArgs, std::vector<std::string>({"10.0.0.1", "104", "PACS", "log.txt"}));
    EXPECT_EQ(b.paths.size(), 1u);
}

TEST(Startup, DemoStudyBesideTheExecutable) {
    auto root = std::filesystem::temp_directory_path() / "veldor-demo-lookup";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "demo");
    EXPECT_EQ(demoStudyFolder(root / "bin"), root / "demo");
    std::filesystem::remove_all(root);
}
