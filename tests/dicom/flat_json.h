/*
 * Parses a single line of flat JSON into a sorted key-to-text map and returns nullopt at the first
 * byte that does not fit. Two lambdas share one cursor and walk the input once: one skips spaces
 * and tabs, and the other reads a quoted string with its escapes. The loop alternates key, colon,
 * value and separator until the closing brace.
 */
#pragma once
// Reads one flat JSON object (strings, numbers, booleans, null, arrays of numbers) into key -> text:
// strings unescaped, everything else as written. Enough for the one-line records the tools print.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dicomtest {

inline std::optional<std::map<std::string, std::string>> parseFlatJson(std::string_view s) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    const auto skip = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    const auto readString = [&](std::string& text) {
        if (i >= s.size() || s[i] != '"') return false;
        for (++i; i < s.size() && s[i] != '"'; ++i) {
            if (s[i] != '\\') {
                text += s[i];
                continue;
            }
            if (++i >= s.size()) return false;
            if (s[i] == 'u') {
                if (i + 4 >= s.size()) return false;
                text += char(std::stoi(std::string(s.substr(i + 1, 4)), nullptr, 16));
                i += 4;
            } else {
                text += s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i];
            }
        }
        // Returns true only when the closing quote was reached; the post-increment moves past it.
        return i++ < s.size();
    };
    skip();
    if (i >= s.size() || s[i++] != '{') return std::nullopt;
    for (;;) {
        skip();
        std::string key, value;
        // An empty object {} has no key here and is rejected.
        if (!readString(key)) return std::nullopt;
        skip();
        if (i >= s.size() || s[i++] != ':') return std::nullopt;
        skip();
        if (i < s.size() && s[i] == '"') {
            if (!readString(value)) return std::nullopt;
        } else {
            const size_t start = i;
            // An array value is taken up to its closing bracket first, so the commas inside, as in
            // [1,2], do not end the value.
            if (i < s.size() && s[i] == '[') {
                i = s.find(']', i);
                if (i == std::string_view::npos) return std::nullopt;
                ++i;
            }
            while (i < s.size() && s[i] != ',' && s[i] != '}') ++i;
            value = std::string(s.substr(start, i - start));
            while (!value.empty() && value.back() == ' ') value.pop_back();
        }
        // A repeated key keeps its last value.
        out[key] = value;
        skip();
        if (i < s.size() && s[i] == ',') {
            ++i;
            continue;
        }
        if (i < s.size() && s[i] == '}') return out;
        return std::nullopt;
    }
}

} // namespace dicomtest
