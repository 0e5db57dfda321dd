// veldor-cli load PATH...: runs the loading pipeline on the paths and prints one JSON object with the
// counts and the series formed.

#include "commands.h"
#include "json_writer.h"

#include "load/load_files.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace cli {

namespace {

// Raw DICOM bytes as shown: trailing spaces and NULs removed.
std::string_view trimmed(const std::string& raw) {
    const size_t end = raw.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string::npos ? std::string_view() : std::string_view(raw).substr(0, end + 1);
}

// One object per series, in the order the loader returned them.
std::string seriesJson(const vel::SeriesList& list) {
    std::string out = "[";
    for (const vel::Series& s : list) {
        // A series without images borrows this empty record, so its fields print as defaults
        // instead of calling front() on an empty vector.
        static const vel::DicomImage kNone;
        const vel::DicomImage& head = s.images.empty() ? kNone : s.images.front();
        JsonObject o;
        o.add("name", trimmed(s.name)).add("seriesUid", trimmed(head.seriesUid));
        o.add("images", uint64_t(s.images.size())).add("rows", head.rows).add("columns", head.columns);
        o.add("modality", trimmed(head.modality));
        // A comma goes before every object but the first; the size is 1 only while out still holds
        // just "[".
        if (out.size() > 1) out += ',';
        out += o.str();
    }
    return out + "]";
}

std::string failuresJson(const std::vector<vel::LoadFailure>& failures) {
    std::string out = "[";
    for (const vel::LoadFailure& f : failures) {
        JsonObject o;
        o.add("item", f.item).add("reason", f.reason);
        if (out.size() > 1) out += ',';
        out += o.str();
    }
    return out + "]";
}

} // namespace

// The same pipeline as runLoad with recordRecent off, but only the series are kept; counts and
// failures are discarded.
vel::SeriesList loadQuietly(const std::vector<std::filesystem::path>& paths) {
    vel::LoadOptions options;
    options.recordRecent = false;
    return vel::loadFiles(paths, {}, options).series;
}

int runLoad(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: veldor-cli load PATH...\n");
        return 2;
    }
    std::vector<std::filesystem::path> paths(argv, argv + argc);
    vel::LoadOptions options;
    options.recordRecent = false;
    // The timing covers only loadFiles, not the JSON building or printing.
    const auto start = std::chrono::steady_clock::now();
    const vel::LoadResult result = vel::loadFiles(paths, {}, options);
    const vel::LoadStats& stats = result.stats;
    const vel::SeriesList& series = result.series;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    JsonObject o;
    o.add("items", stats.items).add("images", stats.images).add("failed", stats.failed);
    o.addRaw("series", seriesJson(series));
    o.add("elapsedMs", int64_t(elapsed.count()));
    o.addRaw("failures", failuresJson(stats.failures));
    std::printf("%s\n", o.str().c_str());
    // Succeeds when at least one image loaded, even if some items failed.
    return stats.images > 0 ? 0 : 1;
}

} // namespace cli
