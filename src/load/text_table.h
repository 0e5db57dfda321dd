#pragma once
// The user interface's texts: one built-in table keyed by short ASCII identifiers, one column per
// interface language. Every window takes its texts from here when it paints, so changing the
// language and repainting shows the new texts.

#include <array>
#include <span>
#include <string_view>

namespace vel {

inline constexpr int kLanguageCount = 10;

// One row of the table: the key and its text in each language, in the order of languageCodes().
// Texts are UTF-8; some hold printf placeholders that are the same, in the same order, in every
// language.
struct TextRow {
    const char* key;
    std::array<const char*, kLanguageCount> text;
};

// All rows, in table order.
std::span<const TextRow> textRows();

// The current language's text for the key (exact, case-sensitive); "" when no row has that key.
// The text is static and stays valid for the whole run.
const char* lookupText(std::string_view key);
// The same for a key stored as UTF-16: its first 63 code units, each cut to one byte.
const char* lookupText(std::u16string_view key);

int languageCount();
// Index of the current language, 0 ("ru") at start.
int language();
// "ru", "en", "uk", "de", "fr", "es", "pt", "it", "tr", "zh": the language numbers' codes, also the
// values stored in veldor.ini and the items of the language menu.
const std::array<const char*, kLanguageCount>& languageCodes();

// Makes the language current; false (and nothing changes) for an index outside 0–9.
bool selectLanguage(int index);

// The language a `lang` setting selects: one of the codes (exact comparison) gives its index; "auto"
// compares the first two characters of the system locale name ("pt_BR", "zh-CN") with the codes;
// anything else, or no match, gives 0.
int languageForSetting(std::string_view value, std::string_view systemLocaleName);

} // namespace vel
