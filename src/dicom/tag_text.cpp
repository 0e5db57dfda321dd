/*
 * Turns element values into the fixed 128-byte texts of the tags window. Dataset values first pass
 * a binary test, then get their spaces folded and their length cut. File meta values keep only
 * their printable bytes. makeTagEntry starts a line with its tag and VR.
 */
#include "dicom/tag_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vel {

namespace {

constexpr size_t kTextProbe = 64;    // bytes examined for binary content
constexpr size_t kMaxShownText = 70; // longer texts are cut ...
constexpr size_t kCutShownText = 67; // ... to this many characters and "..."
constexpr size_t kMetaProbe = 80;

bool isBinaryVr(std::string_view vr) {
    for (std::string_view b : {"OB", "OW", "OF", "UT", "UN", "AT"})
        if (vr == b) return true;
    return false;
}

// Only the first 64 bytes decide. Any control byte except tab, or any byte from 0x80 up, counts as
// binary, so UTF-8 text is shown as a byte count.
bool looksBinary(std::string_view value) {
    const size_t n = std::min(value.size(), kTextProbe);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(value[i]);
        if ((c < 0x20 && c != '\t') || c >= 0x80) return true;
    }
    return false;
}

// Leading spaces dropped, runs of spaces folded into one, trailing spaces removed.
std::string foldSpaces(std::string_view value) {
    std::string out;
    // Everything from the first NUL onward is ignored.
    for (char c : value.substr(0, value.find('\0'))) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void store(std::string_view s, char (&text)[128]) {
    // Longer text is cut to 127 bytes, so the terminating NUL always fits.
    const size_t n = std::min(s.size(), sizeof text - 1);
    std::copy_n(s.data(), n, text);
    text[n] = 0;
}

} // namespace

void formatTagText(std::string_view vr, std::string_view value, uint32_t length, char (&text)[128]) {
    if (isBinaryVr(vr) || looksBinary(value)) {
        std::snprintf(text, sizeof text, "< %u bytes >", length);
        return;
    }
    std::string shown = foldSpaces(value);
    // A 71-character text becomes its first 67 characters plus "...", 70 in all.
    if (shown.size() > kMaxShownText) shown = shown.substr(0, kCutShownText) + "...";
    store(shown, text);
}

void formatMetaTagText(std::string_view value, char (&text)[128]) {
    std::string shown;
    for (char c : value.substr(0, std::min(value.size(), kMetaProbe))) {
        if (c == 0) break;
        if (uint8_t(c) >= 0x20 && uint8_t(c) <= 0x7F) shown += c;
    }
    store(shown, text);
}

TagEntry makeTagEntry(uint16_t group, uint16_t element, std::string_view vr) {
    TagEntry entry;
    entry.group = group;
    entry.element = element;
    // A VR of any other length leaves the entry's VR as default-constructed.
    if (vr.size() == 2) {
        entry.vr[0] = vr[0];
        entry.vr[1] = vr[1];
    }
    return entry;
}

} // namespace vel
