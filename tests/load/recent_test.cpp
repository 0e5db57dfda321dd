/*
 * Tests the recent list and the app-data folder: appDataDir and ensureAppDataDir follow
 * LOCALAPPDATA into a VELDOR subfolder, addRecent and loadRecent keep recent.txt there newest
 * first with one path per line, and recentEntryFor decides what a load records. The fixture points
 * LOCALAPPDATA at a fresh temporary folder per test.
 */
#include "load_fixtures.h"

#include "load/app_data.h"
#include "load/recent.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace loadtest;

namespace {

// Points the app-data folder at a temporary folder for one test.
class RecentTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("LOCALAPPDATA", home.path().c_str(), 1); }
    void TearDown() override { unsetenv("LOCALAPPDATA"); }
    fs::path file() const { return home.path() / "VELDOR" / "recent.txt"; }
    TempDir home;
};

} // namespace

TEST_F(RecentTest, AppDataFolderFollowsLocalAppData) {
    EXPECT_EQ(vel::appDataDir(), home.path() / "VELDOR");
    EXPECT_EQ(vel::ensureAppDataDir(), home.path() / "VELDOR");
    EXPECT_TRUE(fs::is_directory(home.path() / "VELDOR"));
}

TEST_F(RecentTest, MissingFileGivesEmptyList) { EXPECT_TRUE(vel::loadRecent().empty()); }

// Paths are compared without regard to case, Cyrillic included. A repeated path moves to the front
// in its newest spelling, so five additions leave three entries.
TEST_F(RecentTest, SamePathKeepsOneEntryAtTheFrontWhateverItsCase) {
    vel::addRecent("/data/Study");
    vel::addRecent("/data/other");
    vel::addRecent("/DATA/study");
    vel::addRecent("/данные/Снимки");
    vel::addRecent("/ДАННЫЕ/снимки");
    EXPECT_EQ(vel::loadRecent(), (vel::RecentList{"/ДАННЫЕ/снимки", "/DATA/study", "/data/other"}));
    EXPECT_EQ(readText(file()), "/ДАННЫЕ/снимки\n/DATA/study\n/data/other\n");
}

// Only the newest 20 survive: /p/24 first down to /p/5.
TEST_F(RecentTest, KeepsTwentyEntries) {
    for (int i = 0; i < 25; ++i) vel::addRecent("/p/" + std::to_string(i));
    const vel::RecentList list = vel::loadRecent();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), "/p/24");
    EXPECT_EQ(list.back(), "/p/5");
}

// CR and trailing spaces are stripped, blank and space-only lines are dropped, inner spaces are
// kept, and a last line without a newline still counts.
TEST_F(RecentTest, ReadsWindowsLineEndsAndTrailingSpaces) {
    fs::create_directories(file().parent_path());
    writeBytes(file(), std::string_view("C:\\a b\\c  \r\n\r\n/x/y \r\n   \n/z"));
    EXPECT_EQ(vel::loadRecent(), (vel::RecentList{"C:\\a b\\c", "/x/y", "/z"}));
}

// A file where the VELDOR folder should be makes addRecent fail without an error, so the list
// stays empty.
TEST_F(RecentTest, UnwritableFolderIsSilent) {
    writeBytes(home.path() / "VELDOR", std::string_view("a file where the folder should be"));
    vel::addRecent("/x");
    EXPECT_TRUE(vel::loadRecent().empty());
}

// Two or more files, or one file, record the folder part before the last slash or backslash. One
// folder or one zip records itself. A bare name or no input records an empty path.
TEST(RecentEntry, RecordsWhatALoadOpened) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    struct Case {
        const char* name;
        std::vector<fs::path> inputs;
        fs::path expected;
    };
    const Case cases[] = {
        {"two files record their folder", {"/s/a.dcm", "/s/b.dcm"}, "/s"},
        {"one folder records itself", {dir / "folder"}, dir / "folder"},
        {"one zip records the zip", {"/s/Study.ZIP"}, "/s/Study.ZIP"},
        {"one file records its folder", {"/s/t/a.dcm"}, "/s/t"},
        {"backslash counts as a separator", {"C:\\s\\a.dcm"}, "C:\\s"},
        {"no folder part records nothing", {"a.dcm"}, ""},
        {"nothing given", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vel::recentEntryFor(c.inputs), c.expected);
    }
}
