/*
 * Reads the INVFile volume of a CBCT package by scanning rather than parsing: readInvHeader picks
 * a few quoted attributes out of the text header, findInvBlock locates the binary block of
 * code-streams, and measureCodestream walks one JPEG 2000 code-stream's markers to find its
 * length. Nothing keeps state, and returned spans point into the caller's resource.
 */
#include "load/inv_file.h"
#include "dicom/byte_order.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace vel {

namespace {

constexpr size_t kMinResourceSize = 1024;
constexpr uint32_t kMinBlocks = 2;
constexpr uint32_t kMaxBlocks = 4096;
// The Value attribute of the name or date must start within this many bytes after the tag text.
constexpr size_t kPatientNameWindow = 256;
constexpr size_t kStudyDateWindow = 128;
constexpr float kDefaultSpacing = 0.2f;

// Second bytes of the JPEG 2000 markers SOC, SOT, SOD, SIZ and EOC, each of which follows a 0xFF
// byte.
constexpr uint8_t kSoc = 0x4F, kSot = 0x90, kSod = 0x93, kSiz = 0x51, kEoc = 0xD9;

std::string_view asText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The value of `name="..."` (or with single quotes) whose name starts in [from, windowEnd); empty
// values count as absent.
std::optional<std::string_view> attribute(std::string_view text, size_t from, size_t windowEnd,
                                          std::string_view name) {
    // Only the match's start must lie in the window. A match not followed by =" or =' is skipped,
    // but an empty or unclosed value ends the search with nothing.
    for (size_t at = text.find(name, from); at != std::string_view::npos && at < windowEnd;
         at = text.find(name, at + 1)) {
        const size_t eq = at + name.size();
        if (eq + 1 >= text.size() || text[eq] != '=' || (text[eq + 1] != '"' && text[eq + 1] != '\''))
            continue;
        const size_t open = eq + 2;
        const size_t close = text.find(text[eq + 1], open);
        if (close == std::string_view::npos || close == open) return std::nullopt;
        return text.substr(open, close - open);
    }
    return std::nullopt;
}

// Reads up to `count` numbers separated by spaces; returns how many were read.
size_t readNumbers(std::string_view s, float* out, size_t count) {
    size_t n = 0;
    const char* p = s.data();
    const char* end = s.data() + s.size();
    // Stops at the first token that does not parse or is infinite or NaN, so "0.3 0.3 x" with
    // count 3 gives 2 and leaves out[2] untouched.
    while (n < count) {
        while (p < end && *p == ' ') ++p;
        float v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc() || !std::isfinite(v)) break;
        out[n++] = v;
        p = r.ptr;
    }
    return n;
}

// Computes (Xsiz-XOsiz) x (Ysiz-YOsiz) x Csiz from their SIZ offsets; the caller ensures 40 bytes
// from `at`. Example: 800 by 600 at origin 0 with one component gives 480000. Overflow saturates
// to UINT64_MAX, and an empty area gives 0.
uint64_t sizSamples(std::span<const uint8_t> b, size_t at) {
    const uint8_t* p = b.data() + at;
    const uint32_t x = getU32be(p + 6), y = getU32be(p + 10), x0 = getU32be(p + 14), y0 = getU32be(p + 18);
    const uint16_t c = getU16be(p + 38);
    if (x <= x0 || y <= y0) return 0;
    const uint64_t plane = uint64_t(x - x0) * (y - y0);
    return c != 0 && plane > UINT64_MAX / c ? UINT64_MAX : plane * c;
}

// End of the tile-parts that follow the first one, and of the EOC marker when it comes next.
size_t followTileParts(std::span<const uint8_t> b, size_t at) {
    // Psot, at offset 6 of an SOT segment, is the length of the whole tile-part, so adding it
    // reaches the next marker. Psot 0 means the rest of the buffer, and any other marker stops the
    // walk.
    while (at + 2 <= b.size() && b[at] == 0xFF) {
        if (b[at + 1] == kEoc) return at + 2;
        if (b[at + 1] != kSot || at + 10 > b.size()) break;
        const uint32_t psot = getU32be(b.data() + at + 6);
        if (psot == 0) return b.size();
        if (psot > b.size() - at) break;
        at += psot;
    }
    return at;
}

} // namespace

InvHeader readInvHeader(std::span<const uint8_t> resource) {
    const std::string_view text = asText(resource);
    InvHeader h;
    if (const size_t v = text.find("<Volume"); v != std::string_view::npos) {
        if (auto s = attribute(text, v, text.size(), "Spacing")) {
            float values[3];
            const size_t n = readNumbers(*s, values, 3);
            for (size_t i = 0; i < n; ++i) h.spacing[i] = values[i];
        }
        if (auto w = attribute(text, v, text.size(), "WindowLevel")) {
            float values[2];
            const size_t n = readNumbers(*w, values, 2);
            if (n > 0) h.windowWidth = values[0];
            if (n > 1) h.windowLevel = values[1];
        }
    }
    // The negated test also replaces NaN, which fails every comparison.
    for (float& s : h.spacing)
        if (!(s > 0)) s = kDefaultSpacing;
    // Only the first occurrence of the tag text is tried; without a Value the name stays
    // "ANONYMOUS".
    if (const size_t p = text.find("00100010"); p != std::string_view::npos)
        if (auto name = attribute(text, p + 8, p + 8 + kPatientNameWindow, "Value")) {
            h.patientName.assign(name->begin(), name->end());
            for (char& c : h.patientName)
                if (uint8_t(c) < 32 || uint8_t(c) > 126) c = ' ';
        }
    if (const size_t d = text.find("00080020"); d != std::string_view::npos)
        if (auto date = attribute(text, d + 8, d + 8 + kStudyDateWindow, "Value")) {
            h.studyDate.assign(date->begin(), date->end());
            for (char& c : h.studyDate)
                if (c < '0' || c > '9') c = '0';
        }
    return h;
}

bool findInvBlock(std::span<const uint8_t> resource, InvBlock& block) {
    if (resource.size() < kMinResourceSize) return false;
    const std::string_view text = asText(resource);
    const size_t appended = text.find("AppendedData");
    if (appended == std::string_view::npos) return false;
    const size_t underscore = text.find('_', appended);
    if (underscore == std::string_view::npos) return false;
    const size_t start = underscore + 1;
    if (resource.size() - start < 4) return false;
    const uint32_t count = getU32le(resource.data() + start);
    if (count < kMinBlocks || count > kMaxBlocks) return false;
    const size_t marker = text.find("</INVFile>");
    // The entry table holds 4 bytes per code-stream after the count and is not read, so count 3
    // puts the streams 16 bytes after `start`. The block ends at "</INVFile>" only when that lies
    // after the start.
    const size_t end = marker != std::string_view::npos && marker > start ? marker : resource.size();
    const size_t tableEnd = start + 4 + size_t(4) * count;
    if (tableEnd > end) return false;
    block.count = count;
    block.streams = resource.subspan(tableEnd, end - tableEnd);
    return true;
}

bool measureCodestream(std::span<const uint8_t> b, CodestreamInfo& info) {
    info = {};
    if (b.size() < 2 || b[0] != 0xFF || b[1] != kSoc) return false;
    size_t at = 2;
    while (true) {
        if (b.size() - at < 2 || b[at] != 0xFF) return false;
        const uint8_t marker = b[at + 1];
        // SOD belongs inside a tile-part, so meeting it before any SOT fails the measure.
        if (marker == kSod) return false;
        if (marker == kSot) {
            if (b.size() - at < 10) return false;
            const uint32_t psot = getU32be(b.data() + at + 6);
            // With Psot 0 the code-stream runs to the end of the buffer.
            if (psot == 0) {
                info.length = b.size();
                return true;
            }
            if (psot > b.size() - at) return false;
            info.length = followTileParts(b, at + psot);
            return true;
        }
        if (b.size() - at < 4) return false;
        const uint16_t length = getU16be(b.data() + at + 2);
        // The length counts itself but not the marker, so it must be at least 2 and fit in what
        // remains.
        if (length < 2 || length > b.size() - at - 2) return false;
        // Only a SIZ long enough to hold Csiz sets samples.
        if (marker == kSiz && length >= 38) info.samples = sizSamples(b, at);
        at += 2 + size_t(length);
    }
}

} // namespace vel
