/*
 * Packs a case archive: the DICOM files of the volume's series, optionally the mask as NIfTI, and
 * meta.json. buildCaseZip finds the series and creates the archive, in a new temporary file when
 * no path is given. It then adds the entries and writes everything at close. TempFileGuard removes
 * a temporary archive or mask file on every early return. jsonQuote and caseMetaJson produce
 * meta.json.
 */
#include "net/case_zip.h"

#include "load/temp_folder.h"
#include "load/text_table.h"
#include "load/zip_archive.h"
#include "volume/mask_nifti.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace vel {

namespace {

// DICOM files get the fastest deflate level; the mask and meta.json use level 6.
constexpr int kDicomLevel = 1;
constexpr int kMaskLevel = 6;
constexpr int kMetaLevel = 6;

// Shared by all callers, so two names made in the same clock tick still differ.
std::atomic<unsigned> tempCounter{0};

// Fixed notation, four decimals, with a point whatever the process locale says.
std::string fixed4(float v) {
    // For example, 0.5f gives "0.5000"; a conversion error gives "0.0000".
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, double(v), std::chars_format::fixed, 4);
    return ec == std::errc() ? std::string(text, end) : std::string("0.0000");
}

bool readable(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

bool readWhole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The series must not be reformatted, and its first image must carry the volume's series UID; a
// volume without a UID never matches.
const Series* caseSeries(const SeriesList& list, const Volume& volume) {
    if (volume.seriesUid.empty()) return nullptr;
    for (const Series& s : list)
        if (!s.reformatted && !s.images.empty() && s.images[0].seriesUid == volume.seriesUid) return &s;
    return nullptr;
}

bool fail(std::string& error, const char* key) {
    error = lookupText(key);
    return false;
}

bool addMask(ZipWriter& zip, const Mask& mask, const Volume& volume, std::string& error) {
    const std::filesystem::path file = makeOrderTempFile("vdm", ".nii.gz");
    if (file.empty()) return fail(error, "orderZipFail");
    // The temporary NIfTI is removed when addMask returns, after its bytes have been read into
    // memory.
    TempFileGuard guard(file);
    std::string written;
    if (!writeMaskNifti(file, mask, volume, niftiFlagsForVolume(volume), written)) {
        error = std::string(lookupText("orderMaskExport")) + ": " + written;
        return false;
    }
    std::string bytes;
    if (!readWhole(file, bytes) || !zip.addBytes("mask.nii.gz", std::move(bytes), kMaskLevel))
        return fail(error, "orderZipFail");
    return true;
}

} // namespace

std::string jsonQuote(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (b < 0x20) {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04x", unsigned(b));
            out += text;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string caseMetaJson(const CaseMeta& m) {
    std::string out = "{\"slices\":" + std::to_string(m.slices) +
                      ",\"mask_voxels\":" + std::to_string(m.maskVoxels) + ",\"nx\":" + std::to_string(m.nx) +
                      ",\"ny\":" + std::to_string(m.ny) + ",\"nz\":" + std::to_string(m.nz) +
                      ",\"spacing_mm\":[" + fixed4(m.spacing[0]) + "," + fixed4(m.spacing[1]) + "," +
                      fixed4(m.spacing[2]) + "],\"app\":\"VELDOR\"";
    out += ",\"patient\":" + jsonQuote(m.patient);
    out += ",\"series\":" + jsonQuote(m.series);
    out += ",\"comment\":" + jsonQuote(m.comment);
    return out + "}";
}

std::filesystem::path makeOrderTempFile(const char* prefix, const char* suffix) {
    const std::filesystem::path dir = downloadFolder();
    if (dir.empty()) return {};
    // "wbx" creates the file only when it does not exist yet, so a taken name fails and the next
    // attempt tries a new one, up to 16 times.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = std::string(prefix) + std::to_string(::getpid()) + "_" +
                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                                 "_" + std::to_string(tempCounter++) + suffix;
        const std::filesystem::path path = dir / name;
        if (std::FILE* f = std::fopen(path.c_str(), "wbx")) {
            std::fclose(f);
            return path;
        }
    }
    return {};
}

bool buildCaseZip(const SeriesList& list, const Volume& volume, const Mask& mask,
                  std::filesystem::path& zipPath, std::string& error,
                  const std::function<void(const std::string&)>& progress, const std::string& comment,
                  bool withMask, CaseMeta* written) {
    error.clear();
    const Series* series = caseSeries(list, volume);
    if (!series) return fail(error, "orderNoSeries");
    if (withMask && (!maskIsBound(mask, volume) || mask.count == 0)) return fail(error, "orderNoMask");
    const bool ownPath = zipPath.empty();
    if (ownPath) zipPath = makeOrderTempFile("vdord", ".zip");
    if (zipPath.empty()) return fail(error, "orderZipFail");
    // A temporary archive goes whenever packing fails; a path the caller named is left alone.
    TempFileGuard guard(ownPath ? zipPath : std::filesystem::path());
    std::unique_ptr<ZipWriter> zip = ZipWriter::create(zipPath);
    if (!zip) return fail(error, "orderZipFail");
    int32_t added = 0;
    for (size_t j = 0; j < series->images.size(); ++j) {
        const std::filesystem::path& file = series->images[j].filePath;
        if (file.empty() || !readable(file)) continue;
        char name[32];
        // Entries are numbered by the image's index in the series, so a skipped unreadable file
        // leaves a gap, e.g. dicom/000000.dcm then dicom/000002.dcm.
        std::snprintf(name, sizeof name, "dicom/%06zu.dcm", j);
        if (!zip->addFile(name, file, kDicomLevel)) return fail(error, "orderZipFail");
        ++added;
    }
    if (withMask && !addMask(*zip, mask, volume, error)) return false;
    CaseMeta meta;
    meta.slices = added;
    meta.maskVoxels = mask.count;
    meta.nx = volume.sizeX;
    meta.ny = volume.sizeY;
    meta.nz = volume.sizeZ;
    meta.spacing[0] = volume.spacingX;
    meta.spacing[1] = volume.spacingY;
    meta.spacing[2] = volume.spacingZ;
    meta.patient = series->images[0].patientName;
    meta.series = series->name;
    meta.comment = comment;
    if (!zip->addBytes("meta.json", caseMetaJson(meta), kMetaLevel)) return fail(error, "orderZipFail");
    // A failure here still leaves no archive behind, because close is never reached and the guard
    // removes the temporary file.
    if (added == 0) return fail(error, "orderNoFiles");
    std::function<void(double)> onWrite;
    if (progress)
        onWrite = [&progress](double done) { progress("zip " + std::to_string(int(done * 100)) + "%"); };
    if (!zip->close(onWrite)) return fail(error, "orderZipFail");
    // Only a closed archive is kept, and written is filled only on success.
    guard.keep();
    if (written) *written = meta;
    return true;
}

} // namespace vel
