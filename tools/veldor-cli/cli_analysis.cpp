// veldor-cli dsa PATH... OUTDIR: the subtraction series of the largest series at the paths, one
// Secondary Capture file per image (signed 16-bit, frame i minus frame 0 in modality units).
// veldor-cli tic [--roi X,Y,W,H | --ellipse X,Y,W,H] PATH...: the time-intensity curve of the
// largest series as JSON, one value per image in series order.

#include "commands.h"
#include "json_writer.h"

#include "analysis/dsa.h"
#include "analysis/tic.h"
#include "dicom/secondary_capture.h"
#include "dicom/series_assembly.h"
#include "dicom/uids.h"
#include "load/load_files.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace cli {

namespace {

// The command's own arguments start at argv[0], so this text names only what follows the command
// word; the last word is always read as the output folder.
constexpr const char* kDsaUsage = "usage: veldor-cli dsa PATH... OUTDIR\n";
constexpr const char* kTicUsage = "usage: veldor-cli tic [--roi X,Y,W,H | --ellipse X,Y,W,H] PATH...\n"
                                  "  --roi: pixels X..X+W-1, Y..Y+H-1; --ellipse: the ellipse inscribed in\n"
                                  "  (X,Y)-(X+W,Y+H), pixels chosen as the ellipse tool does; default: the\n"
                                  "  41 x 41 square in the middle of the first image\n";

// The series the viewer would show first; -1 with a message when there is none.
int32_t loadLargest(const std::vector<std::filesystem::path>& paths, vel::SeriesList& series) {
    // The whole list is replaced by what loadQuietly returns, so whatever the caller passed in is
    // discarded.
    series = cli::loadQuietly(paths);
    // A negative index means no series was formed; callers must check it before indexing the list.
    const int32_t chosen = vel::largestSeries(series);
    if (chosen < 0) std::fprintf(stderr, "no DICOM images found\n");
    return chosen;
}

// %n stores how many characters the four numbers used, so text[used] must be the terminator:
// "10,20,30,40" gives used = 11 and passes, while "10,20,30,40x" fails. Width and height must be
// positive; X and Y may be negative or fractional.
bool parseBox(const char* text, double (&v)[4]) {
    int used = 0;
    return std::sscanf(text, "%lf,%lf,%lf,%lf%n", &v[0], &v[1], &v[2], &v[3], &used) == 4 &&
           text[used] == '\0' && v[2] > 0 && v[3] > 0;
}

// Takes any container with size() and operator[] whose elements convert to double; an empty one
// gives "[]".
std::string numberArray(const auto& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + jsonNumber(double(values[i]));
    return out + "]";
}

// Drops the trailing spaces and NULs that pad DICOM values, so the UID can be copied into the new
// capture as is.
std::string trimmedUid(std::string uid) {
    while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) uid.pop_back();
    return uid;
}

} // namespace

int runDsa(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "%s", kDsaUsage);
        return 2;
    }
    const std::filesystem::path outDir = argv[argc - 1];
    vel::SeriesList series;
    // Every argument but the last becomes an input path.
    const int32_t chosen = loadLargest({argv, argv + argc - 1}, series);
    if (chosen < 0) return 1;
    const vel::Series& source = series[size_t(chosen)];
    const vel::DerivedImages dsa = vel::makeDsaImages(source);
    // NeedFrames gets its own message; any other status that is not Ok is reported as the colour
    // case.
    if (dsa.status == vel::DerivedStatus::NeedFrames) {
        std::fprintf(stderr, "DSA needs a series of 2+ frames.\n");
        return 1;
    }
    if (dsa.status != vel::DerivedStatus::Ok) {
        std::fprintf(stderr, "DSA needs a greyscale series; this one is colour.\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // One millisecond timestamp shared by every UID made in this run; the second argument of
    // generatedUid keeps them apart: 0 for the study, 1 for the series and 10 upward for the
    // images, so image indices never meet the first two.
    const auto tick = (unsigned long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    vel::CaptureIdentity id;
    // Keeping the source's study UID files the DSA series under the same study; a new one is made
    // only when the source has none.
    id.studyUid = trimmedUid(source.images.front().studyUid);
    if (id.studyUid.empty()) id.studyUid = vel::generatedUid(tick, 0);
    id.seriesUid = vel::generatedUid(tick, 1);
    id.seriesDescription = "DSA";
    std::string files = "[";
    for (size_t i = 0; i < dsa.images.size(); ++i) {
        char name[32];
        // Four-digit, one-based names: image 0 is written as DSA_0001.dcm.
        std::snprintf(name, sizeof name, "DSA_%04zu.dcm", i + 1);
        id.sopInstanceUid = vel::generatedUid(tick, int(i) + 10);
        id.instanceNumber = int32_t(i) + 1;
        const std::filesystem::path path = outDir / name;
        // Stops at the first write that fails; files already written stay in the folder and no
        // JSON is printed.
        if (!vel::writeSecondaryCapture(path, dsa.images[i], id)) {
            std::fprintf(stderr, "not written: %s\n", path.string().c_str());
            return 1;
        }
        // Builds the JSON array of escaped paths by hand; its closing bracket is added when it is
        // attached below.
        files += (i ? ",\"" : "\"") + jsonEscape(path.string()) + "\"";
    }
    JsonObject o;
    o.add("series", std::string(vel::kDsaPrefix) + source.name).add("images", uint64_t(dsa.images.size()));
    o.addRaw("files", files + "]");
    std::printf("%s\n", o.str().c_str());
    return 0;
}

int runTic(int argc, char** argv) {
    vel::TicRegion region;
    int first = 0;
    // The region option is recognised only as the first argument, with its box in the second.
    if (argc >= 2 && (std::strcmp(argv[0], "--roi") == 0 || std::strcmp(argv[0], "--ellipse") == 0)) {
        double v[4];
        if (!parseBox(argv[1], v)) {
            std::fprintf(stderr, "%s", kTicUsage);
            return 2;
        }
        const bool ellipse = std::strcmp(argv[0], "--ellipse") == 0;
        region.shape = ellipse ? vel::TicRegion::Shape::Ellipse : vel::TicRegion::Shape::Box;
        region.xa = v[0], region.ya = v[1];
        // A box is inclusive, so --roi 10,20,5,5 covers x 10..14 (xb = 14), while --ellipse
        // 10,20,5,5 keeps the outer corner, xb = 15.
        region.xb = ellipse ? v[0] + v[2] : v[0] + v[2] - 1;
        region.yb = ellipse ? v[1] + v[3] : v[1] + v[3] - 1;
        first = 2;
    }
    // At least one path must remain, and a first path starting with '-' is refused, so a
    // misspelled option is not loaded as a file.
    if (argc <= first || argv[first][0] == '-') {
        std::fprintf(stderr, "%s", kTicUsage);
        return 2;
    }
    vel::SeriesList series;
    const int32_t chosen = loadLargest({argv + first, argv + argc}, series);
    if (chosen < 0) return 1;
    const vel::Series& s = series[size_t(chosen)];
    const auto values = vel::computeTic(s, region);
    // An empty result means the series is colour.
    if (!values) {
        std::fprintf(stderr, "The curve needs a greyscale series; this one is colour.\n");
        return 1;
    }
    JsonObject o;
    o.add("series", s.name).add("images", uint64_t(values->size()));
    o.addRaw("values", numberArray(*values));
    const std::vector<double> times = vel::ticTimes(s);
    // "times" is added only when ticTimes yields any values.
    if (!times.empty()) o.addRaw("times", numberArray(times));
    std::printf("%s\n", o.str().c_str());
    return 0;
}

} // namespace cli
