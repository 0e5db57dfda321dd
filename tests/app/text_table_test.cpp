// The interface text table: complete rows, matching placeholders, lookup and language choice.

#include "load/text_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The printf conversions of a text in order ("%s", "%u", "%ld", "%.1f"); "%%" is not one.
std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        while (j < text.size() &&
               std::string_view("-+ #0123456789.*hlLzjt").find(text[j]) != std::string_view::npos)
            ++j;
        out.emplace_back(text.substr(i, j + 1 - i));
        i = j;
    }
    return out;
}

struct LanguageGuard {
    int saved = vel::language();
    ~LanguageGuard() { vel::selectLanguage(saved); }
};

TEST(TextTable, EveryRowHasTenTexts) {
    for (const vel::TextRow& row : vel::textRows()) {
        SCOPED_TRACE(row.key);
        for (const char* text : row.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_STRNE(text, "");
        }
    }
}

TEST(TextTable, PlaceholdersAgreeAcrossLanguages) {
    for (const vel::TextRow& row : vel::textRows()) {
        const auto expected = placeholders(row.text[0]);
        for (int lang = 1; lang < vel::kLanguageCount; ++lang) {
            SCOPED_TRACE(std::string(row.key) + " in " + vel::languageCodes()[size_t(lang)]);
            EXPECT_EQ(placeholders(row.text[size_t(lang)]), expected);
        }
    }
}

TEST(TextTable, KeysAreUniqueAndInTableOrder) {
    std::set<std::string> seen;
    for (const vel::TextRow& row : vel::textRows()) EXPECT_TRUE(seen.insert(row.key).second) << row.key;
    const auto rows = vel::textRows();
    // 378 of the original table, pacsBadDate and pacsNotWritten, three of the curve window, the viewer's
    // three failure texts, derivedColour, the question before a painted mask goes, then the texts of
    // the MPR and 3D windows' menus, then the toolbars' labels and tooltips and the texts of the
    // viewer, loader, link download, PACS table and themes, then the volume and analysis windows'
    // messages, preset names and build and file errors, all once written in place, then undo of mask
    // edits
    ASSERT_EQ(rows.size(), 612u);
    EXPECT_STREQ(rows.front().key, "open");
    EXPECT_STREQ(rows[100].key, "aboutDesc");
    EXPECT_STREQ(rows[383].key, "segStlExp"); // the failure texts of export, print, clipboard follow
    EXPECT_STREQ(rows[386].key, "clipFailed");
    EXPECT_STREQ(rows[387].key, "maskDiscardAsk");
    EXPECT_STREQ(rows[414].key, "tbMenu");
}

TEST(TextTable, PlaceholderRowsCarryTheirConversions) {
    struct Case {
        const char* key;
        std::vector<std::string> expected;
    };
    for (const Case& c :
         {Case{"stPressed", {"%s"}}, Case{"pacsFound", {"%u"}}, Case{"dlReadingFiles", {"%ld", "%ld"}},
          Case{"stlDone", {"%u", "%s"}}, Case{"pacsProgress", {"%d", "%d"}}, Case{"cdReadingCount", {"%ld"}},
          Case{"frameStatus", {"%s", "%u", "%u", "%d", "%zu"}}, Case{"maskVoxels", {"%llu"}}}) {
        SCOPED_TRACE(c.key);
        LanguageGuard guard;
        vel::selectLanguage(1);
        EXPECT_EQ(placeholders(vel::lookupText(c.key)), c.expected);
    }
}

TEST(TextTable, LookupGivesTheCurrentLanguage) {
    LanguageGuard guard;
    struct Case {
        int lang;
        const char* key;
        const char* expected;
    };
    for (const Case& c :
         {Case{1, "pSoft", "Soft tissue"}, Case{1, "stPressed", "Pressed: %s"},
          Case{0, "vrBuilding", "Строю 3D…"}, Case{1, "vrBuilding", "Building 3D volume…"},
          Case{1, "aboutDesc", "VELDOR — DICOM medical image viewer"}, Case{9, "pacs", "PACS"},
          Case{1, "notAKey", ""}, Case{1, "psoft", ""}, Case{1, "", ""}}) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(vel::selectLanguage(c.lang));
        EXPECT_STREQ(vel::lookupText(c.key), c.expected);
    }
}

TEST(TextTable, WideKeysAreNarrowedToSixtyThreeCharacters) {
    LanguageGuard guard;
    vel::selectLanguage(1);
    EXPECT_STREQ(vel::lookupText(std::u16string_view(u"kFrameNext")), "Next frame");
    // A code unit above 0xFF keeps only its low byte: U+0170 becomes 'p' (0x70).
    EXPECT_STREQ(vel::lookupText(std::u16string_view(u"\u0170Soft")), "Soft tissue");
    const std::u16string longKey = std::u16string(63, u'x') + u"pSoft";
    EXPECT_STREQ(vel::lookupText(std::u16string_view(longKey)), "");
}

TEST(TextTable, SelectLanguageRejectsIndicesOutsideTheList) {
    LanguageGuard guard;
    ASSERT_TRUE(vel::selectLanguage(3));
    EXPECT_FALSE(vel::selectLanguage(10));
    EXPECT_FALSE(vel::selectLanguage(-1));
    EXPECT_EQ(vel::language(), 3);
}

TEST(LanguageSetting, ChoosesByCodeOrSystemLocale) {
    struct Case {
        const char* value;
        const char* locale;
        int expected;
    };
    for (const Case& c :
         {Case{"en", "ru_RU", 1}, Case{"zh", "", 9}, Case{"EN", "en_US", 0}, Case{"english", "en_US", 0},
          Case{"", "en_US", 0}, Case{"Auto", "en_US", 0}, Case{"auto", "pt-BR", 6}, Case{"auto", "pt_BR", 6},
          Case{"auto", "zh-CN", 9}, Case{"auto", "be-BY", 0}, Case{"auto", "uk_UA", 2}, Case{"auto", "C", 0},
          Case{"auto", "", 0}, Case{"auto", "EN_us", 0}}) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.locale);
        EXPECT_EQ(vel::languageForSetting(c.value, c.locale), c.expected);
    }
}

} // namespace
