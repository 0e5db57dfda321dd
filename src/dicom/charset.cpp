#include "dicom/charset.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace vel {

namespace {

constexpr char kEsc = 0x1B;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How the bytes of one stretch of text are read.
enum class Coding {
    Ascii,      // ISO-IR 6, also the fallback for unknown terms
    Iconv,      // a byte-oriented set glibc's iconv knows (ISO 8859, TIS 620, GB18030, GBK ...)
    Utf8,       // ISO-IR 192
    Katakana,   // JIS X 0201: ASCII below 0x80, half-width katakana in 0xA1-0xDF
    Jis0208,    // two 7-bit bytes per character, read as EUC-JP
    Jis0212,    // two 7-bit bytes per character, read as EUC-JP code set 3
    Latin1Utf8, // no character set: UTF-8 when valid, else Latin-1
};

struct CharacterSet {
    Coding coding = Coding::Ascii;
    const char* iconvName = nullptr;
};

struct Term {
    std::string_view name;   // defined term without the "ISO 2022 " / "ISO_" prefix
    std::string_view escape; // the sequence that designates it (ISO 2022)
    CharacterSet set;
};

// Defined terms of (0008,0005), reduced to "IR nnn" or their own name, and their escape sequences.
const std::array<Term, 21> kTerms = {{
    {"IR 6", "\x1B(B", {Coding::Ascii}},
    {"IR 100", "\x1B-A", {Coding::Iconv, "ISO-8859-1"}},
    {"IR 101", "\x1B-B", {Coding::Iconv, "ISO-8859-2"}},
    {"IR 109", "\x1B-C", {Coding::Iconv, "ISO-8859-3"}},
    {"IR 110", "\x1B-D", {Coding::Iconv, "ISO-8859-4"}},
    {"IR 144", "\x1B-L", {Coding::Iconv, "ISO-8859-5"}},
    {"IR 127", "\x1B-G", {Coding::Iconv, "ISO-8859-6"}},
    {"IR 126", "\x1B-F", {Coding::Iconv, "ISO-8859-7"}},
    {"IR 138", "\x1B-H", {Coding::Iconv, "ISO-8859-8"}},
    {"IR 148", "\x1B-M", {Coding::Iconv, "ISO-8859-9"}},
    {"IR 203", "\x1B-b", {Coding::Iconv, "ISO-8859-15"}},
    {"IR 166", "\x1B-T", {Coding::Iconv, "TIS-620"}},
    {"IR 13", "\x1B)I", {Coding::Katakana}},
    {"IR 14", "\x1B(J", {Coding::Ascii}},
    {"IR 87", "\x1B$B", {Coding::Jis0208}},
    {"IR 159", "\x1B$(D", {Coding::Jis0212}},
    {"IR 149", "\x1B$)C", {Coding::Iconv, "EUC-KR"}},
    {"IR 58", "\x1B$)A", {Coding::Iconv, "GB2312"}},
    {"IR 192", "", {Coding::Utf8}},
    {"GB18030", "", {Coding::Iconv, "GB18030"}},
    {"GBK", "", {Coding::Iconv, "GBK"}},
}};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// "ISO_IR 100", "ISO 2022 IR 100" and "IR 100" all name the same set.
std::string_view termKey(std::string_view term) {
    for (std::string_view prefix : {"ISO 2022 ", "ISO_"})
        if (term.starts_with(prefix)) return term.substr(prefix.size());
    return term;
}

const Term* findTerm(std::string_view term) {
    const std::string_view key = termKey(trim(term));
    for (const Term& t : kTerms)
        if (t.name == key) return &t;
    return nullptr;
}

std::vector<CharacterSet> declaredSets(std::string_view value, bool& extensions) {
    std::vector<CharacterSet> sets;
    extensions = false;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = std::min(value.find('\\', start), value.size());
        const std::string_view term = trim(value.substr(start, end - start));
        extensions = extensions || term.starts_with("ISO 2022");
        const Term* t = findTerm(term);
        sets.push_back(t ? t->set : CharacterSet{});
        start = end + 1;
    }
    return sets;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = uint8_t(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void appendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void appendLatin1(std::string& out, std::string_view s) {
    for (char c : s) appendCodePoint(out, uint8_t(c));
}

// Converts with glibc's iconv; a byte that does not decode becomes U+FFFD and decoding goes on.
void appendIconv(std::string& out, std::string_view s, const char* from) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == iconv_t(-1)) {
        appendLatin1(out, s);
        return;
    }
    std::vector<char> in(s.begin(), s.end());
    char* inPtr = in.data();
    size_t inLeft = in.size();
    std::array<char, 1024> buffer;
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), size_t(outPtr - buffer.data()));
        if (r == size_t(-1) && errno != E2BIG) {
            out += kReplacement;
            ++inPtr;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
}

void appendUtf8(std::string& out, std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && uint8_t(s[j]) < 0x80) ++j;
        out.append(s.substr(i, j - i));
        if (j == s.size()) break;
        size_t k = j + 1;
        while (k < s.size() && (uint8_t(s[k]) & 0xC0) == 0x80 && k - j < 4) ++k;
        const std::string_view seq = s.substr(j, k - j);
        if (isValidUtf8(seq))
            out.append(seq);
        else
            out += kReplacement;
        i = k;
    }
}

void appendKatakana(std::string& out, std::string_view s) {
    for (char ch : s) {
        const uint8_t c = uint8_t(ch);
        if (c < 0x80)
            out += ch;
        else if (c >= 0xA1 && c <= 0xDF)
            appendCodePoint(out, 0xFF61 + (c - 0xA1));
        else
            out += kReplacement;
    }
}

// JIS X 0208/0212 in ISO 2022 form are EUC-JP with the high bits cleared.
void appendJis(std::string& out, std::string_view s, bool supplementary) {
    std::string euc;
    for (char c : s) {
        const uint8_t b = uint8_t(c);
        if (supplementary && euc.size() % 3 == 0) euc += char(0x8F);
        euc += char(b | 0x80);
    }
    appendIconv(out, euc, "EUC-JP");
}

void appendDecoded(std::string& out, std::string_view s, const CharacterSet& set) {
    switch (set.coding) {
    case Coding::Ascii:
        appendLatin1(out, s);
        break; // bytes above 0x7F are not ASCII; show them as Latin-1
    case Coding::Iconv:
        appendIconv(out, s, set.iconvName);
        break;
    case Coding::Utf8:
        appendUtf8(out, s);
        break;
    case Coding::Katakana:
        appendKatakana(out, s);
        break;
    case Coding::Jis0208:
        appendJis(out, s, false);
        break;
    case Coding::Jis0212:
        appendJis(out, s, true);
        break;
    case Coding::Latin1Utf8:
        if (isValidUtf8(s))
            out.append(s);
        else
            appendLatin1(out, s);
        break;
    }
}

// The escape sequence at the start of `s`, or nullptr.
const Term* escapeAt(std::string_view s) {
    for (const Term& t : kTerms)
        if (!t.escape.empty() && s.starts_with(t.escape)) return &t;
    return nullptr;
}

// ESC ( and ESC $ B / ESC $ ( designate G0 (bytes below 0x80); ESC ), ESC - and ESC $ ) designate G1.
bool designatesG1(std::string_view escape) {
    return escape[1] == ')' || escape[1] == '-' || (escape[1] == '$' && escape[2] == ')');
}

bool isTwoByte(Coding c) { return c == Coding::Jis0208 || c == Coding::Jis0212; }

bool isDelimiter(char c) {
    return c == '^' || c == '=' || c == '\\' || c == '\r' || c == '\n' || c == '\t' || c == '\f';
}

// The code elements in use: G0 decodes bytes below 0x80, G1 the bytes above.
struct CodeState {
    CharacterSet g0;
    CharacterSet g1;
};

CodeState initialState(const CharacterSet& first) {
    if (isTwoByte(first.coding)) return {first, {}};
    if (first.coding == Coding::Ascii) return {{}, {}};
    return {{}, first};
}

// Text with code extensions: escape sequences switch sets; after a delimiter of a value or of a
// person-name component, the sets the value started with apply again.
std::string decodeExtended(std::string_view raw, const CharacterSet& first) {
    const CodeState initial = initialState(first);
    CodeState state = initial;
    std::string out;
    size_t i = 0, runStart = 0;
    bool runHigh = false;
    auto flush = [&](size_t end) {
        if (end > runStart)
            appendDecoded(out, raw.substr(runStart, end - runStart), runHigh ? state.g1 : state.g0);
        runStart = end;
    };
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == kEsc) {
            flush(i);
            const Term* t = escapeAt(raw.substr(i));
            if (!t) {
                out += kReplacement;
                runStart = ++i;
                continue;
            }
            (designatesG1(t->escape) ? state.g1 : state.g0) = t->set;
            i += t->escape.size();
            runStart = i;
            continue;
        }
        const bool high = uint8_t(c) >= 0x80;
        if (high != runHigh) {
            flush(i);
            runHigh = high;
        }
        if (!high && isTwoByte(state.g0.coding)) {
            i = std::min(i + 2, raw.size());
        } else {
            ++i;
            if (!high && isDelimiter(c)) {
                flush(i);
                state = initial;
            }
        }
    }
    flush(raw.size());
    return out;
}

} // namespace

std::string dicomTextToUtf8(std::string_view raw, std::string_view specificCharacterSet) {
    bool extensions = false;
    const std::vector<CharacterSet> sets = declaredSets(trim(specificCharacterSet), extensions);
    const bool none = trim(specificCharacterSet).empty();
    CharacterSet initial = sets.front();
    if (none || (initial.coding == Coding::Ascii && !extensions)) initial.coding = Coding::Latin1Utf8;
    if (!extensions && raw.find(kEsc) == std::string_view::npos) {
        std::string out;
        appendDecoded(out, raw, initial);
        return out;
    }
    if (initial.coding == Coding::Latin1Utf8) initial.coding = Coding::Ascii;
    return decodeExtended(raw, initial);
}

} // namespace vel
