/*
 * Loads a CFD result package from a zip archive. The manifest gives the velocity range and
 * optional slice positions. The numbered slice VTK files give coloured cut planes with optional
 * turbulence values, two stream VTK files give the streamlines, and up to three STL caps give the
 * inlet and outlet outlines. All geometry is then centred and scaled so the largest side of the
 * slice and cap box becomes 0.9. Every entry read shares one budget variable passed by reference.
 * loadCfdPackage resets the package on any failure, so it is either fully loaded or empty.
 */
#include "volume/cfd_package.h"

#include "load/zip_archive.h"
#include "volume/cfd_caps.h"
#include "volume/legacy_vtk.h"
#include "volume/table_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace vel {

namespace {

constexpr const char* kManifest = "manifest.json";
constexpr const char* kStreamEntries[2] = {"streams/vL.vtk", "streams/vR.vtk"};
constexpr const char* kCapEntries[3] = {"caps/inlet_L.stl", "caps/inlet_R.stl", "caps/outlet.stl"};
constexpr double kFitSide = 0.9;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skipSpace(std::string_view text, size_t pos) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    return pos;
}

// One number at `pos`, which moves past it; false when none is there or it is not finite.
bool readNumber(std::string_view text, size_t& pos, float& out) {
    pos = skipSpace(text, pos);
    const char* begin = text.data() + pos;
    // pos advances only on success. from_chars ignores the locale and rejects a leading plus sign.
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), out);
    if (ec != std::errc() || !std::isfinite(out)) return false;
    pos += size_t(end - begin);
    return true;
}

// Fails with the entry's own text for damaged or oversized entries; a missing entry is the caller's.
bool entryError(ZipRead r, const std::string& name, std::string& error) {
    if (r == ZipRead::Damaged) error = tableText("cfdDamaged", name.c_str());
    if (r == ZipRead::TooLarge) error = tableText("cfdTooLarge", name.c_str());
    return r == ZipRead::Damaged || r == ZipRead::TooLarge;
}

bool readManifest(std::string_view text, CfdPackage& p, std::string& error) {
    // This is a text search, not a JSON parse. It takes the first "range" key and reads the first
    // two numbers after its bracket. velocityMax changes only when the second number is positive.
    // Example: "range": [0, 2.5] gives velocityMax 2.5.
    const size_t key = text.find("\"range\"");
    if (key == std::string_view::npos) {
        error = tableText("cfdNoRange");
        return false;
    }
    const size_t open = text.find('[', key);
    if (open == std::string_view::npos || text.find(']', open) == std::string_view::npos) {
        error = tableText("cfdBadRange");
        return false;
    }
    size_t pos = open + 1;
    float a = 0, b = 0;
    if (readNumber(text, pos, a)) {
        pos = skipSpace(text, pos);
        if (pos < text.size() && text[pos] == ',' && readNumber(text, ++pos, b) && b > 0) p.velocityMax = b;
    }
    // Slice positions only when the key's value is a bracketed list.
    const size_t y = text.find("\"y_mm\"");
    if (y == std::string_view::npos) return true;
    // Six is the length of the quoted key. A missing colon or bracket leaves the slice positions
    // empty, but the manifest still succeeds.
    pos = skipSpace(text, y + 6);
    if (pos >= text.size() || text[pos] != ':') return true;
    pos = skipSpace(text, pos + 1);
    if (pos >= text.size() || text[pos] != '[' || text.find(']', pos) == std::string_view::npos) return true;
    ++pos;
    for (;;) {
        while (pos < text.size() && (isSpace(text[pos]) || text[pos] == ',')) ++pos;
        float v;
        if (pos >= text.size() || text[pos] == ']' || !readNumber(text, pos, v)) break;
        p.sliceYmm.push_back(v);
    }
    return true;
}

CfdVertex coloured(const float* position, double speed, float velocityMax, float opacity) {
    // Speeds above velocityMax are capped at the top of the scale. Example: with velocityMax 2, a
    // speed of 1 maps to 0.5 on the scale.
    const Rgb c = jetColour(float(std::min(speed / velocityMax, 1.0)));
    return CfdVertex{{position[0], position[1], position[2]}, {c.r, c.g, c.b, opacity}};
}

double speedAt(const std::vector<float>& u, size_t j) {
    // A vertex without three components in U gets speed 0. For streams that lack U, this gives
    // every point the lowest colour.
    if (3 * j + 2 >= u.size()) return 0;
    const double x = u[3 * j], y = u[3 * j + 1], z = u[3 * j + 2];
    return std::sqrt(x * x + y * y + z * z);
}

bool readSlice(std::string_view text, CfdPackage& p, std::string& error) {
    std::vector<float> xyz;
    if (!readVtkPoints(text, xyz)) {
        error = "slices: POINTS";
        return false;
    }
    const size_t n = xyz.size() / 3;
    CfdSlice slice;
    if (!readVtkPolygons(text, uint32_t(n), slice.indices)) {
        error = "slices: POLYGONS";
        return false;
    }
    VtkArray u{"U"}, k{"k"};
    readVtkFieldArrays(text, {&u, &k});
    // Slices require three U components per point. k is optional and is used only when it holds at
    // least one value per point. tkeMax then takes the largest value seen over all slices.
    if (!u.found || u.values.size() < 3 * n) {
        error = "slices: U";
        return false;
    }
    slice.vertices.reserve(n);
    for (size_t j = 0; j < n; ++j)
        slice.vertices.push_back(
            coloured(&xyz[3 * j], speedAt(u.values, j), p.velocityMax, kCfdSliceOpacity));
    std::vector<float> tke;
    if (k.found && k.values.size() >= n) {
        tke.assign(k.values.begin(), k.values.begin() + std::ptrdiff_t(n));
        for (float v : tke) p.tkeMax = std::max(p.tkeMax, v);
    }
    // sliceTke is pushed in step with slices so the two stay index-aligned. Slices without k get
    // an empty vector.
    p.slices.push_back(std::move(slice));
    p.sliceTke.push_back(std::move(tke));
    return true;
}

bool readStreams(std::string_view text, CfdStreams& s, float velocityMax, std::string& error) {
    std::vector<float> xyz;
    if (!readVtkPoints(text, xyz)) {
        error = "streams: POINTS";
        return false;
    }
    const size_t n = xyz.size() / 3;
    switch (readVtkLines(text, uint32_t(n), s.polylines)) {
    case VtkLines::Ok:
        break;
    case VtkLines::Missing:
        error = "streams: LINES";
        return false;
    case VtkLines::BadSize:
        error = tableText("cfdLinesData");
        return false;
    case VtkLines::BadIndex:
        error = tableText("cfdIndices");
        return false;
    }
    VtkArray u{"U"};
    // Unlike slices, streams accept a missing or short U, and speedAt then yields 0.
    readVtkFieldArrays(text, {&u});
    s.vertices.reserve(n);
    for (size_t j = 0; j < n; ++j)
        s.vertices.push_back(coloured(&xyz[3 * j], speedAt(u.values, j), velocityMax, kCfdStreamOpacity));
    return true;
}

struct Box {
    // Starts inverted, so the first point sets both bounds. If no point is added, lo stays above
    // hi, which normalise reports.
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    void add(const std::vector<CfdVertex>& vs) {
        for (const CfdVertex& v : vs)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], double(v.position[a]));
                hi[a] = std::max(hi[a], double(v.position[a]));
            }
    }
};

// Streamline points lie outside the box of slices and caps when the package says so; far ones are
// held at a distance that still converts to a float.
void transform(std::vector<CfdVertex>& vs, const double* centre, double scale) {
    constexpr double kFar = 1e30;
    for (CfdVertex& v : vs)
        for (int a = 0; a < 3; ++a)
            v.position[a] = float(std::clamp((double(v.position[a]) - centre[a]) * scale, -kFar, kFar));
}

bool normalise(CfdPackage& p, std::string& error) {
    Box box;
    for (const CfdSlice& s : p.slices) box.add(s.vertices);
    for (const auto& cap : p.caps) box.add(cap);
    double extent = 0, centre[3];
    for (int a = 0; a < 3; ++a) {
        // Written as a negation, so NaN bounds fail the check too.
        if (!(box.lo[a] <= box.hi[a])) {
            error = tableText("cfdEmptyBox");
            return false;
        }
        extent = std::max(extent, box.hi[a] - box.lo[a]);
        centre[a] = (box.lo[a] + box.hi[a]) / 2;
    }
    // Example: extents 10, 20 and 5 give scale 0.9/20 = 0.045, so the 20 side becomes 0.9, centred
    // on the origin. A single point has extent 0 and keeps scale 1.
    const double scale = extent > 0 ? kFitSide / extent : 1;
    for (CfdSlice& s : p.slices) transform(s.vertices, centre, scale);
    for (auto& cap : p.caps) transform(cap, centre, scale);
    transform(p.streamsLeft.vertices, centre, scale);
    transform(p.streamsRight.vertices, centre, scale);
    return true;
}

bool fileReadable(const std::filesystem::path& path) {
    // Reading one byte separates a missing, unreadable or empty file from one that is not a valid
    // archive.
    std::ifstream in(path, std::ios::binary);
    char c;
    return in && in.get(c);
}

bool loadInto(const std::filesystem::path& path, CfdPackage& p, std::string& error, uint64_t budget) {
    if (!fileReadable(path)) {
        error = tableText("cfdUnreadable");
        return false;
    }
    const std::unique_ptr<ZipArchive> zip = ZipArchive::openFile(path);
    std::string text;
    // A file that opens but is not a zip leaves zip null and is reported as a missing manifest.
    // That check also keeps the later *zip uses from running on null.
    const ZipRead manifest = zip ? readZipEntry(*zip, kManifest, text, budget) : ZipRead::Missing;
    if (entryError(manifest, kManifest, error)) return false;
    if (manifest == ZipRead::Missing) {
        error = tableText("cfdNotInPkg", kManifest);
        return false;
    }
    if (!readManifest(text, p, error)) return false;
    // Reads slices/s01.vtk, s02.vtk and so on, up to kCfdMaxSlices. The first missing number ends
    // the list, so files after a gap are ignored.
    for (int i = 1; i <= kCfdMaxSlices; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "slices/s%02d.vtk", i);
        const ZipRead r = readZipEntry(*zip, name, text, budget);
        if (entryError(r, name, error)) return false;
        if (r == ZipRead::Missing) break;
        if (!readSlice(text, p, error)) return false;
    }
    if (p.slices.empty()) {
        error = tableText("cfdNoSlices");
        return false;
    }
    CfdStreams* sides[2] = {&p.streamsLeft, &p.streamsRight};
    // Both stream files are required. Either one missing, damaged or unparsable fails the load.
    for (int s = 0; s < 2; ++s) {
        const ZipRead r = readZipEntry(*zip, kStreamEntries[s], text, budget);
        if (entryError(r, kStreamEntries[s], error)) return false;
        if (r == ZipRead::Missing) {
            error = tableText("cfdMissing", kStreamEntries[s]);
            return false;
        }
        if (!readStreams(text, *sides[s], p.velocityMax, error)) return false;
    }
    for (int c = 0; c < 3; ++c) {
        // A cap that cannot be read is left out; the flow results stand without it.
        if (readZipEntry(*zip, kCapEntries[c], text, budget) != ZipRead::Ok) continue;
        std::vector<CfdVertex> outline;
        if (capOutline(text, outline)) p.caps[size_t(c)] = std::move(outline);
    }
    // Runs only after slices and caps are read, because its box comes from them, and it moves the
    // streams with the same centre and scale.
    if (!normalise(p, error)) return false;
    p.loaded = true;
    p.path = path;
    return true;
}

} // namespace

Rgb jetColour(float x) {
    // Example: 0 gives (0, 0, 0.5), 0.5 gives (0.5, 1, 0.5) and 1 gives (0.5, 0, 0). Inputs
    // outside 0 to 1 are clamped first.
    const float t = 4 * std::clamp(x, 0.0f, 1.0f);
    auto band = [t](float centre) { return std::clamp(1.5f - std::fabs(t - centre), 0.0f, 1.0f); };
    return Rgb{band(3), band(2), band(1)};
}

ZipRead readZipEntry(const ZipArchive& zip, const std::string& name, std::string& content, uint64_t& budget) {
    content.clear();
    uint64_t index;
    ZipEntry entry;
    // Only stored (method 0) and deflate (method 8) entries are read. Any other method counts as
    // missing.
    if (!zip.locate(name, index) || !zip.stat(index, entry) || (entry.method != 0 && entry.method != 8))
        return ZipRead::Missing;
    // An entry whose declared size exceeds the remaining budget is refused before any bytes are
    // extracted.
    if (entry.size > budget) return ZipRead::TooLarge;
    const bool ok = zip.extractTo(
        index,
        [&content](std::span<const uint8_t> piece) {
            content.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            return true;
        },
        budget);
    // On a failed extraction the content is cleared, so no partial text reaches the parser.
    if (!ok) content.clear();
    return ok ? ZipRead::Ok : ZipRead::Damaged;
}

bool loadCfdPackage(const std::filesystem::path& path, CfdPackage& package, std::string& error,
                    uint64_t budget) {
    package = CfdPackage{};
    error.clear();
    bool ok = false;
    try {
        ok = loadInto(path, package, error, budget);
    } catch (const std::bad_alloc&) { error = tableText("outOfMemory"); }
    if (!ok) package = CfdPackage{};
    return ok;
}

} // namespace vel
