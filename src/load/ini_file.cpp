/*
 * Keeps an INI file as a list of lines, so an edit touches only its own line and leaves comments,
 * order and layout as they were. parseIni turns UTF-16LE (with its mark) into UTF-8 and records
 * the UTF-8 mark and the line ending, so serializeIni can write them back. Sections are matched by
 * name ignoring case, and keys are searched only within the first section of that name. Each
 * file-level call loads, edits and saves the whole file through writeFileAtomically, and returns
 * false without writing when the file exists but cannot be read.
 */
#include "load/ini_file.h"
#include "dicom/byte_order.h"

#include "dicom/atomic_file.h"
#include "load/text_fold.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace vel {

namespace {

// Settings files are a few kilobytes; a larger file is not ours and is neither read nor rewritten.
constexpr uintmax_t kMaxIniBytes = 1 << 20;

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Only spaces and tabs are trimmed, and an all-blank line becomes empty.
std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Encodes one code point in 1 to 4 bytes according to its range; U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE (after its byte-order mark) to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16leToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) {
        return char16_t(getU16le(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// The name of a "[name]" line, or nothing for other lines.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.rfind(']');
    // A header missing its closing bracket still counts, with the rest of the line as its name.
    return trim(close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

// The key and value of a "key=value" line; nothing for blank, comment and section lines.
std::optional<KeyLine> keyLine(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') return std::nullopt;
    const size_t eq = line.find('=');
    // A line without "=" is a key with an empty value.
    if (eq == std::string_view::npos) return KeyLine{line, {}};
    return KeyLine{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

std::string_view unquote(std::string_view v) {
    // Quotes are removed only when both ends carry the same kind.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

struct SectionRange {
    size_t header; // index of the "[section]" line
    size_t end;    // index of the next section's header, or the line count
};

std::optional<SectionRange> findSection(const IniText& text, std::string_view section) {
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const auto name = sectionName(text.lines[i]);
        if (!name || !equalsIgnoringCase(*name, section)) continue;
        size_t end = i + 1;
        while (end < text.lines.size() && !sectionName(text.lines[end])) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

bool matchesKey(const std::string& line, std::string_view key) {
    const auto kv = keyLine(line);
    return kv && equalsIgnoringCase(kv->name, key);
}

bool holdsLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Refuses names that would not read back as the same key or section: an empty name, a line break,
// "=" in a key or a key starting with ";" or "[", and "]" in a section.
bool writableNames(std::string_view section, std::string_view key) {
    const std::string_view k = trim(key), s = trim(section);
    if (k.empty() || s.empty() || holdsLineBreak(key) || holdsLineBreak(section)) return false;
    return key.find('=') == std::string_view::npos && k.front() != ';' && k.front() != '[' &&
           section.find(']') == std::string_view::npos;
}

// Cuts UTF-8 text to at most `maxChars` code points without splitting one.
std::string cutToChars(std::string_view s, size_t maxChars) {
    size_t chars = 0, i = 0;
    while (i < s.size() && chars < maxChars) {
        // Each step takes a lead byte and its continuation bytes, so with maxChars 2, "aéb" is cut
        // to "aé", which is 3 bytes.
        ++i;
        while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return std::string(s.substr(0, i));
}

enum class Loaded { missing, ok, failed };

Loaded loadIni(const std::filesystem::path& file, IniText& out) {
    std::error_code ec;
    // A missing file is not an error: writes start from empty text, and deletes have nothing to
    // do.
    if (!std::filesystem::exists(file, ec)) return ec ? Loaded::failed : Loaded::missing;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    // A file over 1 MiB counts as failed, so the writers never overwrite it.
    if (ec || size > kMaxIniBytes) return Loaded::failed;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Loaded::failed;
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return Loaded::failed;
    out = parseIni(bytes);
    return Loaded::ok;
}

bool saveIni(const std::filesystem::path& file, const IniText& text, bool ownerOnly = false) {
    const std::string bytes = serializeIni(text);
    return writeFileAtomically(file, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                               ownerOnly);
}

} // namespace

IniText parseIni(std::string_view bytes) {
    std::string decoded;
    IniText text;
    // UTF-16LE content is not written back as UTF-16. utf8Mark stays false, so a rewrite produces
    // UTF-8 without a mark.
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        decoded = utf16leToUtf8(bytes.substr(2));
        bytes = decoded;
    } else if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        text.utf8Mark = true;
    }
    // A mark written twice (a file converted twice) is no part of the first line either: left in,
    // it hides the first section and becomes the mark itself once the file is written back.
    while (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
    // CRLF is chosen when any line ends in it, or when the text has no line break at all.
    text.crlf = bytes.find('\n') == std::string_view::npos || bytes.find("\r\n") != std::string_view::npos;
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text.lines.emplace_back(line);
        // A final line break leaves no empty trailing line, and serializeIni writes an ending
        // after every line, so such a file round-trips unchanged.
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
    }
    return text;
}

std::string serializeIni(const IniText& text) {
    const std::string_view eol = text.crlf ? "\r\n" : "\n";
    std::string out(text.utf8Mark ? kUtf8Mark : std::string_view());
    for (const std::string& line : text.lines) {
        out += line;
        out += eol;
    }
    return out;
}

std::optional<std::string> iniValue(const IniText& text, std::string_view section, std::string_view key) {
    const auto range = findSection(text, section);
    if (!range) return std::nullopt;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const auto kv = keyLine(text.lines[i]);
        // The first matching key wins.
        if (kv && equalsIgnoringCase(kv->name, key)) return std::string(unquote(kv->value));
    }
    return std::nullopt;
}

bool iniSet(IniText& text, std::string_view section, std::string_view key, std::string_view value) {
    if (!writableNames(section, key) || holdsLineBreak(value)) return false;
    const auto range = findSection(text, section);
    if (!range) {
        // A new section is set off by one blank line, added only when the last line is not already
        // blank.
        if (!text.lines.empty() && !trim(text.lines.back()).empty()) text.lines.emplace_back();
        text.lines.push_back("[" + std::string(trim(section)) + "]");
        text.lines.push_back(std::string(trim(key)) + "=" + std::string(value));
        return true;
    }
    size_t insertAt = range->header + 1;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (const auto kv = keyLine(text.lines[i]); kv && equalsIgnoringCase(kv->name, key)) {
            // The key's existing spelling is kept, but its indentation and the spacing around "="
            // are not.
            text.lines[i] = std::string(kv->name) + "=" + std::string(value);
            return true;
        }
        // A new key goes after the section's last non-blank line, so blank lines before the next
        // section stay below it.
        if (!trim(text.lines[i]).empty()) insertAt = i + 1;
    }
    text.lines.insert(text.lines.begin() + std::ptrdiff_t(insertAt),
                      std::string(trim(key)) + "=" + std::string(value));
    return true;
}

bool iniRemoveKey(IniText& text, std::string_view section, std::string_view key) {
    const auto range = findSection(text, section);
    if (!range) return false;
    const auto first = text.lines.begin() + std::ptrdiff_t(range->header + 1);
    const auto last = text.lines.begin() + std::ptrdiff_t(range->end);
    // Every matching key in the first section of that name is removed; later sections of the same
    // name are untouched.
    const auto kept = std::remove_if(first, last, [&](const std::string& l) { return matchesKey(l, key); });
    if (kept == last) return false;
    text.lines.erase(kept, last);
    return true;
}

bool iniRemoveSection(IniText& text, std::string_view section) {
    // Every section of that name goes: a later duplicate would otherwise take the place of the first.
    bool removed = false;
    while (const auto range = findSection(text, section)) {
        text.lines.erase(text.lines.begin() + std::ptrdiff_t(range->header),
                         text.lines.begin() + std::ptrdiff_t(range->end));
        removed = true;
    }
    return removed;
}

std::string iniRead(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view defaultValue, size_t maxChars) {
    IniText text;
    std::optional<std::string> value;
    if (loadIni(file, text) == Loaded::ok) value = iniValue(text, section, key);
    // The default is cut as well. An unreadable file gives the default, just as a missing key
    // does.
    return cutToChars(value ? *value : defaultValue, maxChars);
}

bool iniWrite(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value) {
    IniText text;
    if (loadIni(file, text) == Loaded::failed) return false;
    // Nothing is written when the names or the value are refused.
    return iniSet(text, section, key, value) && saveIni(file, text);
}

bool iniWriteKeys(const std::filesystem::path& file, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values, bool ownerOnly) {
    IniText text;
    if (loadIni(file, text) == Loaded::failed) return false;
    for (const auto& [key, value] : values)
        if (!iniSet(text, section, key, value)) return false;
    return saveIni(file, text, ownerOnly);
}

bool iniDeleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    IniText text;
    const Loaded loaded = loadIni(file, text);
    // A missing file has nothing to delete and succeeds, while an unreadable one fails.
    if (loaded != Loaded::ok) return loaded == Loaded::missing;
    // An absent key counts as success without rewriting the file.
    return !iniRemoveKey(text, section, key) || saveIni(file, text);
}

bool iniDeleteSection(const std::filesystem::path& file, std::string_view section) {
    IniText text;
    const Loaded loaded = loadIni(file, text);
    if (loaded != Loaded::ok) return loaded == Loaded::missing;
    return !iniRemoveSection(text, section) || saveIni(file, text);
}

} // namespace vel
