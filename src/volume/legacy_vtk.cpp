/*
 * Reads sections of a legacy VTK text file by searching for keyword text, not by walking the
 * file's structure. Each reader finds the first occurrence of its keyword, takes counts from the
 * rest of that line and then reads whitespace tokens from the following line on. Tokens steps
 * through a string_view without copying. couldHold turns away counts the remaining text cannot
 * hold before any vector grows. Values must be finite and fit a float; indices must be integral
 * and below the point count.
 */
#include "volume/legacy_vtk.h"

#include <charconv>
#include <cmath>

namespace vel {

namespace {

// Longer names fail both the FIELD line and an array's header line.
constexpr size_t kMaxFieldName = 63;

// Only these four characters separate tokens.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whitespace-separated tokens of one section, read forward from a position in the text.
class Tokens {
  public:
    Tokens(std::string_view text, size_t pos) : text_(text), pos_(pos) {}

    // Skips separators first; at the end of the text the token is empty and the result false.
    bool next(std::string_view& token) {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
        token = text_.substr(start, pos_ - start);
        return !token.empty();
    }

    bool number(double& out) {
        std::string_view token;
        if (!next(token)) return false;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        // The whole token must parse: "1.5x" fails. "inf" and "nan" parse but fail the finite
        // test.
        return ec == std::errc() && end == token.data() + token.size() && std::isfinite(out);
    }

    bool integer(int64_t& out) {
        std::string_view token;
        if (!next(token)) return false;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        // Plain decimal only; a leading '+' fails.
        return ec == std::errc() && end == token.data() + token.size();
    }

    // A point index written as a number: integral and inside the point list.
    bool index(uint32_t pointCount, uint32_t& out) {
        double v;
        // Read as a number, so "3.0" is index 3 while "3.5" and negative values fail.
        if (!number(v) || v < 0 || v >= double(pointCount) || v != std::floor(v)) return false;
        out = uint32_t(v);
        return true;
    }

    size_t afterSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        return pos_;
    }

    // Values can only be there when the text left holds a character and a separator for each.
    bool couldHold(uint64_t values) const { return values <= text_.size() - pos_; }

  private:
    std::string_view text_;
    size_t pos_;
};

// A '\r' before the '\n' stays in the line; Tokens skip it as a separator.
size_t lineEnd(std::string_view text, size_t pos) {
    const size_t end = text.find('\n', pos);
    return end == std::string_view::npos ? text.size() : end;
}

// The rest of the line after `keyword` (first occurrence) and the position where the next line
// starts; false when the keyword is missing.
bool keywordLine(std::string_view text, std::string_view keyword, std::string_view& rest, size_t& next) {
    // First occurrence anywhere in the text, not only at a line start.
    const size_t at = text.find(keyword);
    if (at == std::string_view::npos) return false;
    const size_t start = at + keyword.size();
    const size_t end = lineEnd(text, start);
    rest = text.substr(start, end - start);
    next = end;
    return true;
}

// The leading integers of a header line ("5 float", "2 9").
bool lineIntegers(std::string_view line, int64_t* out, int count) {
    // Tokens after the first `count` integers are ignored, so "5 float" reads 5.
    Tokens t(line, 0);
    for (int i = 0; i < count; ++i)
        if (!t.integer(out[i])) return false;
    return true;
}

// The header's count, positive and small enough to index points with 32 bits.
bool positiveCount(std::string_view line, int values, int64_t& count) {
    int64_t v[2] = {0, 0};
    // The second integer, when asked for, must be present but is not used.
    if (!lineIntegers(line, v, values) || v[0] <= 0 || v[0] > INT32_MAX) return false;
    count = v[0];
    return true;
}

} // namespace

bool readVtkPoints(std::string_view text, std::vector<float>& xyz) {
    xyz.clear();
    std::string_view header;
    size_t next;
    int64_t n;
    if (!keywordLine(text, "POINTS ", header, next) || !positiveCount(header, 1, n)) return false;
    Tokens t(text, next);
    // Three coordinates per point, each needing at least a character and a separator.
    if (!t.couldHold(3 * uint64_t(n))) return false;
    for (int64_t i = 0; i < 3 * n; ++i) {
        double v;
        // 3.0e38 sits below the float maximum, so the conversion stays finite.
        if (!t.number(v) || std::fabs(v) > 3.0e38) return false;
        xyz.push_back(float(v));
    }
    return true;
}

bool readVtkPolygons(std::string_view text, uint32_t pointCount, std::vector<uint32_t>& triangles) {
    triangles.clear();
    std::string_view header;
    size_t next;
    int64_t m;
    if (!keywordLine(text, "POLYGONS ", header, next) || !positiveCount(header, 2, m)) return false;
    Tokens t(text, next);
    // A polygon takes at least four tokens: its size and three indices.
    if (!t.couldHold(4 * uint64_t(m))) return false;
    for (int64_t p = 0; p < m; ++p) {
        int64_t size;
        // Fan triangulation: n indices give n-2 triangles, so "4 0 1 2 3" gives (0,1,2) and
        // (0,2,3).
        if (!t.integer(size) || size < 3 || !t.couldHold(uint64_t(size))) return false;
        uint32_t first, previous;
        if (!t.index(pointCount, first) || !t.index(pointCount, previous)) return false;
        for (int64_t k = 2; k < size; ++k) {
            uint32_t current;
            if (!t.index(pointCount, current)) return false;
            triangles.insert(triangles.end(), {first, previous, current});
            previous = current;
        }
    }
    return true;
}

VtkLines readVtkLines(std::string_view text, uint32_t pointCount, std::vector<int32_t>& polylines) {
    polylines.clear();
    std::string_view header;
    size_t next;
    int64_t count;
    if (!keywordLine(text, "LINES ", header, next) || !positiveCount(header, 2, count))
        return VtkLines::Missing;
    Tokens t(text, next);
    for (int64_t l = 0; l < count; ++l) {
        int64_t size;
        // Size 0 is accepted and leaves a lone -1 marker; "3 5 6 7" appends -1, 5, 6, 7.
        if (!t.integer(size) || size < 0 || !t.couldHold(uint64_t(size))) return VtkLines::BadSize;
        polylines.push_back(-1);
        for (int64_t i = 0; i < size; ++i) {
            uint32_t index;
            // On failure, the polylines read so far are left in the output.
            if (!t.index(pointCount, index)) return VtkLines::BadIndex;
            polylines.push_back(int32_t(index));
        }
    }
    return VtkLines::Ok;
}

// Every wanted array is reset first, so one the text lacks reads as not found and empty.
void readVtkFieldArrays(std::string_view text, std::vector<VtkArray*> wanted) {
    for (VtkArray* a : wanted) {
        a->found = false;
        a->values.clear();
    }
    // FIELD is searched for only after POINT_DATA.
    const size_t data = text.find("POINT_DATA");
    if (data == std::string_view::npos) return;
    // The first FIELD line that reads as "FIELD name count".
    int64_t arrays = -1;
    size_t next = 0;
    for (size_t at = text.find("FIELD", data); at != std::string_view::npos;
         at = text.find("FIELD", at + 1)) {
        const size_t end = lineEnd(text, at);
        // The view is cut at the line's end, so name and count must both lie on the FIELD line
        // itself.
        Tokens t(text.substr(0, end), at + 5);
        std::string_view name;
        if (t.next(name) && name.size() <= kMaxFieldName && t.integer(arrays)) {
            next = end;
            break;
        }
        // Reset so that, when no FIELD line reads, the array loop below does not run.
        arrays = -1;
    }
    size_t missing = wanted.size();
    // Stops reading once every wanted array is found.
    for (int64_t a = 0; a < arrays && missing > 0; ++a) {
        // Skips blank lines before the next array's header.
        next = Tokens(text, next).afterSpace();
        const size_t end = lineEnd(text, next);
        Tokens line(text.substr(0, end), next);
        std::string_view name;
        int64_t components, tuples;
        if (!line.next(name) || name.size() > kMaxFieldName || !line.integer(components) ||
            !line.integer(tuples) || components <= 0 || tuples < 0)
            return;
        Tokens values(text, end);
        const uint64_t total = uint64_t(components) * uint64_t(tuples);
        // Both counts must fit in 32 bits.
        if (components > INT32_MAX || tuples > INT32_MAX || !values.couldHold(total)) return;
        VtkArray* target = nullptr;
        // The last wanted entry with this name that is still unfound, so a repeated name can fill
        // a second entry.
        for (VtkArray* w : wanted)
            if (!w->found && w->name == name) target = w;
        for (uint64_t i = 0; i < total; ++i) {
            double v;
            if (!values.number(v) || std::fabs(v) > 3.0e38) return;
            // Arrays nobody wants are still parsed, to reach the next header.
            if (target) target->values.push_back(float(v));
        }
        if (target) {
            target->found = true;
            --missing;
        }
        // The next array's line starts at the first token after the last value.
        next = values.afterSpace();
    }
}

} // namespace vel
