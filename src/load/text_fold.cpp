/*
 * Compares UTF-8 strings one code point at a time, after folding a fixed set of upper-case letters
 * to lower case. endsWithIgnoringCase compares bytes instead and folds ASCII letters only.
 */
#include "load/text_fold.h"

#include <cstdint>

namespace vel {

namespace {

// Next code point of UTF-8 text; an invalid byte stands for itself.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    // The lead byte gives the length: 110xxxxx means two bytes, 1110xxxx three and 11110xxx four.
    // A truncated or broken sequence is read as its single lead byte.
    size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) n = 1;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (b(i + k) & 0x3Fu);
    i += n;
    // A stray byte of 0x80 or above maps past the Unicode range, so it equals only the same stray
    // byte.
    return n == 1 && c >= 0x80 ? char32_t(0x110000 + c) : cp;
}

char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    // Latin-1 À–Þ, except × (0xD7), fold to à–þ. Cyrillic А–Я (0x410–0x42F) fold by 0x20, and Ѐ–Џ
    // (0x400–0x40F) fold by 0x50 to ѐ–џ.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 0x20) : c; }

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (foldCase(nextCodePoint(a, i)) != foldCase(nextCodePoint(b, j))) return false;
    return i == a.size() && j == b.size();
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (foldAscii(tail[i]) != foldAscii(suffix[i])) return false;
    return true;
}

} // namespace vel
