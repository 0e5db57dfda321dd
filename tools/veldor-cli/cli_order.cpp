// veldor-cli order [--url URL] [--comment TEXT] --mask MASK.nii.gz PATH...: packs the series at PATH
// with the mask and uploads it as the order dialog does; JSON with the server's answer and counts.
// veldor-cli smartfill [--url URL] PATH... OUT.nii.gz: uploads the series to the mask service, polls
// until it returns a mask and writes that mask; JSON with its voxel count.
// The service key comes from order.ini only, never from the command line.

#include "commands.h"
#include "json_writer.h"

#include "dicom/series_assembly.h"
#include "load/load_files.h"
#include "load/text_table.h"
#include "net/case_upload.h"
#include "net/case_zip.h"
#include "net/order_settings.h"
#include "net/order_workers.h"
#include "volume/mask_nifti.h"
#include "volume/volume_build.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace cli {

namespace {

// The largest series with the volume and mask built from it; the mask is filled later from a NIfTI
// file or from the service's answer.
struct Case {
    vel::SeriesList series;
    vel::Volume volume;
    vel::Mask mask;
};

// Options first, then the paths; `value` options take the next argument.
bool takeOption(int& i, int argc, char** argv, const char* name, std::string& value) {
    // Returns false and leaves i alone when argv[i] is another word or no value follows; on a
    // match it stores the value and steps past both, e.g. ["--url", "U", "a.dcm"] from i = 0
    // leaves i = 2.
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return false;
    value = argv[++i];
    ++i;
    return true;
}

bool loadCase(const std::vector<std::filesystem::path>& paths, Case& c) {
    c.series = cli::loadQuietly(paths);
    const int32_t chosen = vel::largestSeries(c.series);
    if (chosen < 0) {
        std::fprintf(stderr, "no DICOM images found\n");
        return false;
    }
    vel::MprView view;
    std::string message;
    // Built with a window of 40/400; the view is not used afterwards.
    if (!vel::buildVolume(c.volume, c.mask, view, c.series[size_t(chosen)], 40, 400, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
    return true;
}

void removeFile(const std::filesystem::path& path) {
    // The error_code overload turns a failed delete into a silent no-op instead of an exception.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

int runOrder(int argc, char** argv) {
    // The URL from the settings is only a default that --url replaces; the key always comes from
    // the settings.
    vel::OrderSettings settings = vel::readOrderSettings();
    std::string url = settings.url, comment, maskPath;
    int i = 0;
    // The empty loop stops at the first argument that is none of the three options; everything
    // from there on is taken as a path.
    while (i < argc &&
           (takeOption(i, argc, argv, "--url", url) || takeOption(i, argc, argv, "--comment", comment) ||
            takeOption(i, argc, argv, "--mask", maskPath))) {}
    if (maskPath.empty() || i >= argc) {
        std::fprintf(stderr,
                     "usage: veldor-cli order [--url URL] [--comment TEXT] --mask MASK.nii.gz PATH...\n");
        return 2;
    }
    Case c;
    if (!loadCase({argv + i, argv + argc}, c)) return 1;
    std::string error;
    // The imported mask is fitted to the volume built from the series, with the same flags that
    // writeMaskNifti gets in runSmartFill.
    if (!vel::importMaskNifti(maskPath, c.mask, c.volume, vel::niftiFlagsForVolume(c.volume), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::filesystem::path zip;
    vel::CaseMeta meta;
    if (!vel::buildCaseZip(c.series, c.volume, c.mask, zip, error, {}, comment, true, &meta)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    // With the error_code overload, a size that cannot be read comes back as the largest uintmax_t
    // value instead of throwing.
    const uint64_t zipBytes = std::filesystem::file_size(zip, ec);
    std::string body;
    const bool ok = vel::uploadCase(url, settings.key, zip, body, error, {});
    // The zip is deleted whether the upload worked or not.
    removeFile(zip);
    JsonObject o;
    o.add("ok", ok).add("slices", meta.slices).add("maskVoxels", meta.maskVoxels).add("zipBytes", zipBytes);
    if (ok)
        o.add("body", body);
    else
        o.add("error", std::string(vel::lookupText("orderFail")) + "  " + error);
    std::printf("%s\n", o.str().c_str());
    return ok ? 0 : 1;
}

int runSmartFill(int argc, char** argv) {
    vel::OrderSettings settings = vel::readOrderSettings();
    std::string url = settings.urlMask;
    int i = 0;
    while (i < argc && takeOption(i, argc, argv, "--url", url)) {}
    // Needs at least one input path after the options plus the output file, which is always the
    // last argument.
    if (argc - i < 2) {
        std::fprintf(stderr, "usage: veldor-cli smartfill [--url URL] PATH... OUT.nii.gz\n");
        return 2;
    }
    const std::filesystem::path out = argv[argc - 1];
    Case c;
    if (!loadCase({argv + i, argv + argc - 1}, c)) return 1;
    std::string error;
    std::filesystem::path zip;
    if (!vel::buildCaseZip(c.series, c.volume, c.mask, zip, error, {}, "", false)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const uint64_t limit = vel::smartFillMaskLimit(c.volume);
    std::string last;
    int lastKind = -1;
    vel::OrderHooks hooks;
    // Progress and info messages go to stderr so stdout stays a single JSON object; every message,
    // whatever its kind, overwrites the last one, and success is judged only by whether the final
    // message was a mask.
    hooks.post = [&](int kind, const std::string& text) {
        if (kind == vel::kOrderMsgProgress || kind == vel::kOrderMsgInfo)
            std::fprintf(stderr, "%s\n", text.c_str());
        lastKind = kind;
        last = text;
    };
    std::filesystem::path received;
    vel::smartFillWorker({url, settings.key, zip}, limit, hooks, received);
    JsonObject o;
    if (lastKind != vel::kOrderMsgMask) {
        o.add("ok", false).add("error", last);
        std::printf("%s\n", o.str().c_str());
        return 1;
    }
    bool contour = false;
    std::string status;
    if (!vel::applySmartFillMask(received, c.mask, c.volume, contour, status)) {
        o.add("ok", false).add("error", status);
        std::printf("%s\n", o.str().c_str());
        return 1;
    }
    bool written = false;
    // An empty mask writes no file but still counts as success, reporting 0 voxels.
    if (c.mask.count > 0)
        written = vel::writeMaskNifti(out, c.mask, c.volume, vel::niftiFlagsForVolume(c.volume), error);
    o.add("ok", c.mask.count == 0 || written).add("voxels", c.mask.count).add("status", status);
    if (written)
        o.add("path", out.string());
    else if (c.mask.count > 0)
        o.add("error", error);
    std::printf("%s\n", o.str().c_str());
    return c.mask.count == 0 || written ? 0 : 1;
}

} // namespace cli
