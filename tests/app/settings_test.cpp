// veldor.ini: the language chosen at start-up and written when the user picks one.

#include "app/settings.h"
#include "load/ini_file.h"
#include "load/text_table.h"

#include "app_data_env.h"

namespace {

namespace fs = std::filesystem;

// The fresh temporary app-data folder holds no veldor.ini, so both keys read back as "auto".
TEST(Settings, MissingFileGivesAuto) {
    testing_support::TempAppData appData;
    EXPECT_EQ(vel::readUiSetting("lang"), "auto");
    EXPECT_EQ(vel::readUiSetting("theme"), "auto");
}

TEST(Settings, StartupLanguageFollowsTheLangValue) {
    testing_support::TempAppData appData;
    struct Case {
        const char* value;
        int expected;
    };
    // The code match is case-sensitive: "en" gives index 1 and "tr" index 8, while "EN" and the
    // unknown "xx" both give index 0.
    for (const Case& c : {Case{"en", 1}, Case{"EN", 0}, Case{"tr", 8}, Case{"xx", 0}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(vel::iniWrite(appData.dir() / "veldor.ini", "ui", "lang", c.value));
        vel::loadLanguageSetting();
        EXPECT_EQ(vel::language(), c.expected);
    }
}

TEST(Settings, SetLanguageStoresTheCode) {
    testing_support::TempAppData appData;
    vel::setLanguage(3);
    EXPECT_EQ(vel::language(), 3);
    // Choosing index 3 writes "de" under [ui] lang, and index 9 writes "zh".
    EXPECT_EQ(vel::iniRead(appData.dir() / "veldor.ini", "ui", "lang", "", 15), "de");
    vel::setLanguage(9);
    EXPECT_EQ(vel::readUiSetting("lang"), "zh");
    // The selected language is global and outlives the test, so it is put back to 0 for the tests
    // that follow.
    vel::selectLanguage(0);
}

TEST(Settings, SetLanguageOutOfRangeChangesAndWritesNothing) {
    testing_support::TempAppData appData;
    vel::selectLanguage(2);
    // The indices 10 and -1 fall outside the list, so the language stays at 2 and no veldor.ini is
    // created.
    vel::setLanguage(10);
    vel::setLanguage(-1);
    EXPECT_EQ(vel::language(), 2);
    EXPECT_FALSE(fs::exists(appData.dir() / "veldor.ini"));
    vel::selectLanguage(0);
}

TEST(Settings, WritingFailsSilentlyWithoutTheFolder) {
    testing_support::TempAppData appData;
    // With the folder gone, writeUiSetting returns false and setLanguage does not create the
    // folder again.
    fs::remove_all(appData.dir());
    EXPECT_FALSE(vel::writeUiSetting("theme", "3"));
    vel::setLanguage(1);
    EXPECT_FALSE(fs::exists(appData.dir()));
    vel::selectLanguage(0);
}

} // namespace
