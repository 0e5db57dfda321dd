/*
 * Parses a multipart body incrementally for the PACS client. multipartBoundary takes the boundary
 * parameter from a Content-Type; MultipartReader then buffers fed bytes in pending_ and runs a
 * state machine, Preamble, then Headers and Body per part, then Done, where any error moves it to
 * Failed for good. Each Body step searches for "\r\n--boundary", hands the bytes before it
 * together with the part's parsed headers to the sink, then drops them from the buffer, so
 * consumed parts do not stay buffered. Limits on preamble, part, header block and padding turn
 * oversized input into a failure rather than unbounded buffering.
 */
#include "net/multipart.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace pacs {

namespace {

constexpr size_t kMaxBoundary = 70;
// The opening delimiter must be found within this many bytes of the body's start.
constexpr size_t kMaxPreamble = 64 * 1024;
constexpr size_t kMaxHeaderBlock = 16 * 1024;
// Spaces or tabs allowed between a delimiter and its line break.
constexpr size_t kMaxPadding = 64;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool boundaryChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

bool tokenChar(char c) {
    // Printable ASCII without the separator characters; used for unquoted values and for part
    // header names.
    return c > 32 && c < 127 && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Reads a parameter value (token or quoted string) from the front of s; false when malformed.
bool takeValue(std::string_view& s, std::string& out) {
    out.clear();
    if (!s.empty() && s.front() == '"') {
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                out += s[++i];
            } else if (s[i] == '"') {
                s.remove_prefix(i + 1);
                return true;
            } else {
                out += s[i];
            }
        }
        // An unterminated quoted string is malformed.
        return false;
    }
    size_t n = 0;
    while (n < s.size() && tokenChar(s[n])) ++n;
    out.assign(s.substr(0, n));
    s.remove_prefix(n);
    // An empty token is malformed, so "boundary=;" fails.
    return n > 0;
}

} // namespace

std::string mediaType(std::string_view contentType) {
    // " Multipart/Related ; boundary=x" gives "multipart/related".
    return lower(trim(contentType.substr(0, contentType.find(';'))));
}

std::string multipartBoundary(std::string_view contentType) {
    if (!mediaType(contentType).starts_with("multipart/")) return {};
    // Without ";" rest is empty, the loop does not run and the empty boundary is refused below.
    std::string_view rest = contentType.substr(std::min(contentType.find(';'), contentType.size()));
    std::string boundary;
    while (!(rest = trim(rest)).empty()) {
        // Anything other than ";" between parameters fails the whole value.
        if (rest.front() != ';') return {};
        rest = trim(rest.substr(1));
        const size_t eq = rest.find('=');
        if (eq == std::string_view::npos) return {};
        const std::string name = lower(trim(rest.substr(0, eq)));
        rest = trim(rest.substr(eq + 1));
        std::string value;
        if (!takeValue(rest, value)) return {};
        // Other parameters, such as type=, are parsed for well-formedness and then ignored.
        if (name == "boundary") {
            if (!boundary.empty()) return {}; // two boundaries: which one would the server mean?
            boundary = value;
        }
    }
    // boundary=abc is accepted; "abc " quoted with a trailing space, or 71 characters, is refused.
    const bool valid = !boundary.empty() && boundary.size() <= kMaxBoundary && boundary.back() != ' ' &&
                       std::all_of(boundary.begin(), boundary.end(), boundaryChar);
    return valid ? boundary : std::string();
}

// The delimiter includes the line break before "--", so the CRLF ending a part's bytes belongs to
// the delimiter, not to the part.
MultipartReader::MultipartReader(std::string boundary, size_t maxPart, PartSink sink)
    : delimiter_("\r\n--" + boundary), maxPart_(maxPart), sink_(std::move(sink)) {
    // The first delimiter may open the body without a line break before it.
    pending_ = {'\r', '\n'};
}

bool MultipartReader::fail(const char* why) {
    state_ = State::Failed;
    error_ = why;
    // The buffer is released at once since a failed reader never reads again.
    pending_.clear();
    pending_.shrink_to_fit();
    return false;
}

bool MultipartReader::feed(std::span<const uint8_t> bytes) {
    if (state_ == State::Failed) return false;
    if (state_ == State::Done) return true; // the epilogue is ignored
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // Steps run until one reports that it needs more bytes or reading has ended, so a single feed
    // can deliver several parts.
    while (step()) {}
    return state_ != State::Failed;
}

// One move of the state machine; false when more bytes are needed or reading has ended.
bool MultipartReader::step() {
    switch (state_) {
    case State::Preamble:
        return takeBody();
    case State::Headers:
        return takeHeaders();
    case State::Body:
        return takeBody();
    case State::Done:
    case State::Failed:
        return false;
    }
    return false;
}

MultipartReader::Line MultipartReader::delimiterLine(size_t at, size_t& next) const {
    // Two bytes are needed to tell a closing "--" from padding or a line break.
    if (pending_.size() < at + 2) return Line::Incomplete;
    if (pending_[at] == '-' && pending_[at + 1] == '-') return Line::Close;
    size_t i = at;
    while (i < pending_.size() && i - at <= kMaxPadding && (pending_[i] == ' ' || pending_[i] == '\t')) ++i;
    if (i - at > kMaxPadding) return Line::Bad;
    if (pending_.size() < i + 2) return Line::Incomplete;
    if (pending_[i] != '\r' || pending_[i + 1] != '\n') return Line::Bad;
    next = i + 2;
    return Line::Next;
}

bool MultipartReader::findDelimiter(size_t limit, size_t& found, Line& line, size_t& next,
                                    const char* tooLong) {
    const auto from = pending_.begin() + ptrdiff_t(scanFrom_);
    const auto at = std::search(from, pending_.end(),
                                std::boyer_moore_horspool_searcher(delimiter_.begin(), delimiter_.end()));
    if (at == pending_.end()) {
        // No delimiter and more than limit plus a delimiter's length buffered means none can start
        // within the limit any more.
        if (pending_.size() > limit + delimiter_.size()) return fail(tooLong);
        // The last delimiter-length-minus-one bytes are searched again, so a delimiter split
        // across two feeds is still found: with a 10-byte delimiter and 100 bytes pending, the
        // next search starts at 91.
        scanFrom_ = pending_.size() >= delimiter_.size() ? pending_.size() - delimiter_.size() + 1 : 0;
        return false;
    }
    found = size_t(at - pending_.begin());
    // A delimiter that starts past the limit means the part or preamble before it is too long.
    if (found > limit) return fail(tooLong);
    line = delimiterLine(found + delimiter_.size(), next);
    if (line == Line::Incomplete) {
        scanFrom_ = found; // look again from here once more bytes came
        return false;
    }
    if (line == Line::Bad) return fail("boundary not followed by a line break or \"--\"");
    return true;
}

// Preamble or a part's body: up to the next delimiter, whose line says whether another part follows.
// A part is handed on only once the delimiter after it is known to be well formed.
bool MultipartReader::takeBody() {
    const bool preamble = state_ == State::Preamble;
    size_t found = 0, next = 0;
    Line line = Line::Incomplete;
    if (!findDelimiter(preamble ? kMaxPreamble : maxPart_, found, line, next,
                       preamble ? "no opening boundary" : "part too large"))
        return false;
    // The part handed to the sink is everything before the delimiter's CRLF; the preamble is
    // discarded without a call.
    if (!preamble && !sink_(headers_, std::span<const uint8_t>(pending_.data(), found)))
        return fail("stopped");
    scanFrom_ = 0;
    if (line == Line::Close) {
        state_ = State::Done;
        // Bytes after the closing delimiter are dropped, and feed ignores later ones.
        pending_.clear();
        return false;
    }
    // The delimiter and the rest of its line go, so pending_ now starts at the next part's
    // headers.
    pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(next));
    headers_.clear();
    state_ = State::Headers;
    return true;
}

bool MultipartReader::takeHeaders() {
    const std::string_view blankLine = "\r\n\r\n";
    size_t end = 0;
    // The delimiter line's CRLF is already consumed, so a CRLF at the very start is the blank line
    // ending an empty header block.
    if (pending_.size() >= 2 && pending_[0] == '\r' && pending_[1] == '\n') {
        end = 0; // a part without headers
    } else {
        const auto at = std::search(pending_.begin(), pending_.end(), blankLine.begin(), blankLine.end());
        if (at == pending_.end()) {
            if (pending_.size() > kMaxHeaderBlock) return fail("part headers too long");
            return false;
        }
        // end takes in the last header line's CRLF, so every line in the block ends with one and
        // can be split on it.
        end = size_t(at - pending_.begin()) + 2;
        if (end > kMaxHeaderBlock) return fail("part headers too long");
    }
    std::string_view block(reinterpret_cast<const char*>(pending_.data()), end);
    while (!block.empty()) {
        const size_t eol = block.find("\r\n");
        const std::string_view line = block.substr(0, eol);
        block.remove_prefix(eol + 2);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0 ||
            !std::all_of(line.begin(), line.begin() + ptrdiff_t(colon), tokenChar))
            return fail("malformed part header");
        // A repeated header name keeps only the last value.
        headers_[lower(line.substr(0, colon))] = std::string(trim(line.substr(colon + 1)));
    }
    // The extra 2 removes the blank line; for a headerless part, end 0 removes just that CRLF.
    pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(end + 2));
    scanFrom_ = 0;
    state_ = State::Body;
    return true;
}

} // namespace pacs
