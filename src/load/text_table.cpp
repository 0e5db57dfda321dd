/*
 * Looks up interface texts by scanning the table in order and returning the column of the language
 * in gLanguage. gLanguage is a plain global that only selectLanguage changes.
 */
#include "load/text_table.h"

#include <algorithm>
#include <string>

namespace vel {

namespace {

constexpr std::array<const char*, kLanguageCount> kCodes = {"ru", "en", "uk", "de", "fr",
                                                            "es", "pt", "it", "tr", "zh"};
// Keys stored as UTF-16 are looked up by their first 63 characters.
constexpr size_t kWideKeyLimit = 63;

int gLanguage = 0;

} // namespace

const char* lookupText(std::string_view key) {
    for (const TextRow& row : textRows())
        if (key == row.key) return row.text[size_t(gLanguage)];
    // An unknown key gives an empty static string, never null.
    return "";
}

const char* lookupText(std::u16string_view key) {
    std::string narrow;
    narrow.reserve(std::min(key.size(), kWideKeyLimit));
    // Each UTF-16 unit keeps only its low byte; u"ok" becomes "ok".
    for (size_t i = 0; i < key.size() && i < kWideKeyLimit; ++i) narrow.push_back(char(key[i] & 0xFF));
    return lookupText(std::string_view(narrow));
}

int languageCount() { return kLanguageCount; }

int language() { return gLanguage; }

const std::array<const char*, kLanguageCount>& languageCodes() { return kCodes; }

bool selectLanguage(int index) {
    if (index < 0 || index >= kLanguageCount) return false;
    gLanguage = index;
    return true;
}

int languageForSetting(std::string_view value, std::string_view systemLocaleName) {
    if (value != "auto") {
        for (int i = 0; i < kLanguageCount; ++i)
            if (value == kCodes[size_t(i)]) return i;
        // An unknown code, including an empty value, falls back to 0 ("ru").
        return 0;
    }
    if (systemLocaleName.size() < 2) return 0;
    for (int i = 0; i < kLanguageCount; ++i)
        if (systemLocaleName.substr(0, 2) == std::string_view(kCodes[size_t(i)]).substr(0, 2)) return i;
    return 0;
}

} // namespace vel
