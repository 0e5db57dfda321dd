/*
 * Builds single-line JSON objects as text. Each add appends a key and a formatted value to body_,
 * which starts as "{", and str() returns body_ plus the closing brace, so it can be called more
 * than once. Strings go through jsonEscape, which copies valid UTF-8 sequences whole and escapes
 * quotes, backslashes, control bytes and invalid bytes. Numbers go through jsonNumber or
 * std::to_string, and addRaw appends its text unchecked.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cli {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four. A stray continuation byte, or 0xF8 and above, gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    const uint32_t cp = n == 1 ? c
                        : n == 2 ? (c & 0x1Fu) << 6 | (b(i + 1) & 0x3Fu)
                        : n == 3 ? (c & 0x0Fu) << 12 | (b(i + 1) & 0x3Fu) << 6 | (b(i + 2) & 0x3Fu)
                                 : (c & 0x07u) << 18 | (b(i + 1) & 0x3Fu) << 12 | (b(i + 2) & 0x3Fu) << 6 |
                                       (b(i + 3) & 0x3Fu);
    const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past 0x10FFFF and surrogates. For example C0 80 decodes to 0,
    // which is below the two-byte minimum 0x80, so the result is 0.
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string jsonEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = uint8_t(s[i]);
        const size_t n = utf8Length(s, i);
        char buf[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || n == 0) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            i += 1;
            continue;
        } else {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        i += 1;
    }
    return out;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[64];
    const float f = float(value);
    // Values that are floats print as floats, so 0.1f reads "0.1" rather than its double expansion.
    const auto r = double(f) == value ? std::to_chars(buf, buf + sizeof buf, f)
                                      : std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void JsonObject::key(std::string_view k) {
    // Anything beyond the opening brace means a member already exists and needs a comma. A
    // repeated key is written again, not merged.
    if (body_.size() > 1) body_ += ',';
    body_ += '"';
    body_ += jsonEscape(k);
    body_ += "\":";
}

JsonObject& JsonObject::add(std::string_view k, std::string_view text) {
    key(k);
    body_ += '"';
    body_ += jsonEscape(text);
    body_ += '"';
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, bool value) {
    key(k);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, int64_t value) {
    key(k);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, uint64_t value) {
    key(k);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, double value) {
    key(k);
    body_ += jsonNumber(value);
    return *this;
}

JsonObject& JsonObject::addRaw(std::string_view k, std::string_view json) {
    key(k);
    body_ += json;
    return *this;
}

} // namespace cli
