// Theme table, the start-up choice from veldor.ini, and applying and choosing a theme.

#include "app/settings.h"
#include "load/text_table.h"
#include "ui/theme.h"

#include "app_data_env.h"
#include "qt_app.h"

#include <gtest/gtest.h>

namespace {

TEST(ThemeChoice, FollowsTheStoredValue) {
    struct Case {
        const char* value;
        bool desktopLight;
        int expected;
    };
    // Digits 0–6 name a theme directly, and "7", "9" and "12" fall back to 0. Names ignore case,
    // so "Light" and "LIGHT" both give 1. "auto" and "AUTO" follow the desktop, giving 1 when it
    // is light and 0 when it is dark. "" and "lights" give 0 even on a light desktop.
    for (const Case& c : {Case{"0", false, 0}, Case{"5", false, 5}, Case{"6", true, 6}, Case{"7", true, 0},
                          Case{"9", false, 0}, Case{"Light", false, 1}, Case{"LIGHT", false, 1},
                          Case{"dark", true, 0}, Case{"auto", true, 1}, Case{"AUTO", false, 0},
                          Case{"", true, 0}, Case{"12", false, 0}, Case{"lights", true, 0}}) {
        SCOPED_TRACE(std::string("\"") + c.value + "\" desktop light " + (c.desktopLight ? "yes" : "no"));
        EXPECT_EQ(vel::themeForSetting(c.value, c.desktopLight), c.expected);
    }
}

TEST(ThemeTable, PaperIsLightWithItsCaptionAndTextColours) {
    const vel::Theme& paper = vel::themeAt(5);
    EXPECT_STREQ(paper.nameKey, "themePaper");
    // The caption is looked up in the current language, which is index 0 unless a test leaves it
    // changed.
    EXPECT_STREQ(vel::lookupText(paper.nameKey), "Бумага");
    EXPECT_TRUE(paper.light);
    // The top byte is masked off so that only the RGB part of each colour is compared.
    EXPECT_EQ(paper.c[vel::cToolbar] & 0xFFFFFF, 0xFAF8F4u);
    EXPECT_EQ(paper.c[vel::cText] & 0xFFFFFF, 0x25201Au);
}

TEST(ThemeTable, OutOfRangeIndexGivesTheDarkDefault) {
    // The valid indices are 0–6, so 7 is one past the end.
    for (int index : {-1, 7, 100}) {
        SCOPED_TRACE(index);
        EXPECT_STREQ(vel::themeAt(index).nameKey, "themeGraphite");
    }
}

TEST(ThemeTable, ControlFaceBlendsPanelWithHoverByItsAlpha) {
    struct Case {
        int theme;
        uint32_t expected;
    };
    // Graphite: 1B1E23 under white at 0x12/255; Clinic: F7F9FB under 101828 at 0x0F/255.
    for (const Case& c : {Case{0, 0xFF2B2E33}, Case{1, 0xFFE9ECEF}, Case{2, 0xFF1F1F1F}}) {
        SCOPED_TRACE(c.theme);
        // Take Graphite's red channel: 0x1B + (0xFF − 0x1B)·0x12/255 ≈ 27 + 16.1 = 43, which is
        // 0x2B. Alpha comes out as 0xFF.
        EXPECT_EQ(vel::controlFace(vel::themeAt(c.theme)), c.expected);
    }
}

TEST(ApplyTheme, ChangesTheCurrentThemeAndItsVersion) {
    testing_support::qtApp();
    int notified = -1;
    QObject receiver;
    // The receiver gives the connection its context, and the lambda records the index carried by
    // the applied signal.
    QObject::connect(&vel::themeNotifier(), &vel::ThemeNotifier::applied, &receiver,
                     [&](int index) { notified = index; });
    const unsigned before = vel::themeVersion();
    vel::applyTheme(4);
    EXPECT_EQ(vel::currentThemeIndex(), 4);
    EXPECT_EQ(notified, 4);
    // A successful apply emits the signal and raises the version by exactly one.
    EXPECT_EQ(vel::themeVersion(), before + 1);
    vel::applyTheme(7);
    vel::applyTheme(-1);
    // The indices 7 and -1 are rejected: the theme stays 4 and the version does not move.
    EXPECT_EQ(vel::currentThemeIndex(), 4);
    EXPECT_EQ(vel::themeVersion(), before + 1);
    // The current theme is global, so it is reset to 0 for the tests that follow.
    vel::applyTheme(0);
}

TEST(LoadThemeSetting, AppliesTheStoredTheme) {
    testing_support::qtApp();
    testing_support::TempAppData appData;
    struct Case {
        const char* value;
        int expected;
    };
    // Each value is stored first and then read by loadThemeSetting, which applies it: "7" falls
    // back to 0, and "dark" also gives 0.
    for (const Case& c : {Case{"5", 5}, Case{"7", 0}, Case{"Light", 1}, Case{"dark", 0}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(vel::writeUiSetting("theme", c.value));
        vel::loadThemeSetting();
        EXPECT_EQ(vel::currentThemeIndex(), c.expected);
    }
    vel::applyTheme(0);
}

TEST(ChooseTheme, StoresTheIndexAsADigit) {
    testing_support::qtApp();
    testing_support::TempAppData appData;
    vel::chooseTheme(5);
    EXPECT_EQ(vel::currentThemeIndex(), 5);
    EXPECT_EQ(vel::readUiSetting("theme"), "5");
    EXPECT_EQ(vel::themeForSetting(vel::readUiSetting("theme"), false), 5);
    // Index 9 is out of range, so the stored value stays "5".
    vel::chooseTheme(9);
    EXPECT_EQ(vel::readUiSetting("theme"), "5");
    vel::applyTheme(0);
}

} // namespace
