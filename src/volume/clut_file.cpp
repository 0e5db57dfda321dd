/*
 * Reads and writes the custom palette as short "key value" text. parseClut splits the text at CR
 * or LF and hands each line to parseLine, which matches a case-insensitive key prefix and
 * overwrites that field, so a key given twice keeps its last value. A header line is required, but
 * it may appear anywhere. loadClut applies the parsed values through the settings setters;
 * saveClut writes clutText through an atomic file replace.
 */
#include "volume/clut_file.h"

#include "dicom/atomic_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

namespace vel {
namespace {

// Matched as a line prefix and case-sensitively, so "VELDOR CLUT v1" and any later version suffix
// are accepted.
constexpr std::string_view kHeader = "VELDOR CLUT";

// `key` must be lowercase; only the line's letters are folded. Prefix matching means "high" counts
// as "hi" and "low" as "lo".
bool startsWithNoCase(std::string_view line, std::string_view key) {
    if (line.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != key[i]) return false;
    }
    return true;
}

// The leading decimal number after optional spaces; 0 when none can be read or it is not finite.
double leadingNumber(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // from_chars rejects a leading '+', so it is skipped here. Text after the number is ignored: "
    // +1.5 x" reads 1.5.
    if (pos < text.size() && text[pos] == '+') ++pos;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

int leadingInteger(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size() && text[pos] == '+') ++pos;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    (void)end;
    // On overflow from_chars leaves `value` untouched, so the sign is taken from the text instead.
    // Digits must follow for this error, so `pos` is inside the text.
    if (ec == std::errc::result_out_of_range) return text[pos] == '-' ? -1 : 1000;
    if (ec != std::errc()) return 0;
    return int(std::clamp<long long>(value, -1, 1000));
}

void parseLine(std::string_view line, CustomPalette& out, bool& header) {
    // "bright" is tested before "base" and "alpha" before "lo", so a longer key never falls to a
    // shorter one.
    if (line.substr(0, kHeader.size()) == kHeader)
        header = true;
    else if (startsWithNoCase(line, "bright"))
        out.bright = float(leadingNumber(line.substr(6)));
    else if (startsWithNoCase(line, "base")) {
        const int base = leadingInteger(line.substr(4));
        // A base too large becomes the last one.
        out.base = base < 0 ? 3 : std::min(base, kBaseCount - 1);
    } else if (startsWithNoCase(line, "alpha"))
        out.alpha = float(leadingNumber(line.substr(5)));
    else if (startsWithNoCase(line, "lo"))
        out.lo = float(leadingNumber(line.substr(2)));
    else if (startsWithNoCase(line, "hi"))
        out.hi = float(leadingNumber(line.substr(2)));
}

std::string fixed(double value, int decimals) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A value that does not fit in 64 characters is written as "0".
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

std::optional<CustomPalette> parseClut(std::string_view text) {
    text = text.substr(0, kClutMaxBytes);
    CustomPalette values;
    bool header = false;
    while (!text.empty()) {
        // A CRLF pair yields an empty line between CR and LF, which matches no key.
        const size_t end = text.find_first_of("\r\n");
        parseLine(text.substr(0, end), values, header);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Without the header, every key read is discarded.
    if (!header) return std::nullopt;
    return values;
}

void applyClut(RenderSettings& settings, const CustomPalette& values) {
    setBase(settings, values.base);
    setLo(settings, values.lo);
    setHi(settings, values.hi);
    setAlpha(settings, values.alpha);
    setBright(settings, values.bright);
    selectPreset(settings, kCustomPreset);
}

bool loadClut(RenderSettings& settings, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text(kClutMaxBytes, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A longer file is cut to its first kClutMaxBytes bytes, as parseClut would do.
    text.resize(size_t(in.gcount()));
    const std::optional<CustomPalette> values = parseClut(text);
    if (!values) return false;
    applyClut(settings, *values);
    return true;
}

std::string clutText(const CustomPalette& c) {
    // lo and hi keep one decimal and alpha and bright keep three, so a save and load rounds them:
    // lo 12.345 comes back as 12.3.
    return "VELDOR CLUT v1\nbase " + std::to_string(c.base) + "\nlo " + fixed(c.lo, 1) + "\nhi " +
           fixed(c.hi, 1) + "\nalpha " + fixed(c.alpha, 3) + "\nbright " + fixed(c.bright, 3) + "\n";
}

bool saveClut(const std::filesystem::path& path, const CustomPalette& custom) {
    const std::string text = clutText(custom);
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace vel
