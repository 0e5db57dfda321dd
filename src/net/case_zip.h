#pragma once
// case.zip for the analysis and mask services: the series' DICOM files byte for byte, the mask as
// NIfTI (case order only) and meta.json describing them.

#include "dicom/series.h"
#include "volume/mask.h"
#include "volume/volume.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vel {

// Removes its file when it goes out of scope, unless kept or released.
class TempFileGuard {
  public:
    explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempFileGuard() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void keep() { path_.clear(); }
    // The file passes to the caller, who removes it.
    std::filesystem::path release() { return std::exchange(path_, {}); }

  private:
    std::filesystem::path path_;
};

// A JSON string of raw bytes: quote and backslash escaped, LF and CR as \n and \r, other control
// bytes as \u00XX, everything else (UTF-8 included) copied.
std::string jsonQuote(std::string_view bytes);

struct CaseMeta {
    int32_t slices = 0;
    uint64_t maskVoxels = 0;
    int32_t nx = 0, ny = 0, nz = 0;
    float spacing[3] = {0, 0, 0};
    std::string patient, series, comment;
};

// meta.json: one object without spaces, members in the order the services expect.
std::string caseMetaJson(const CaseMeta& meta);

// A new empty file `prefix`NNN`suffix` in the program's private temporary folder; empty on failure.
std::filesystem::path makeOrderTempFile(const char* prefix, const char* suffix);

// Packs the series the volume was built from. An empty `zipPath` gets a new temporary file. On
// failure `error` holds the user's text and no file is left behind. `written` gets meta.json's values.
bool buildCaseZip(const SeriesList& series, const Volume& volume, const Mask& mask,
                  std::filesystem::path& zipPath, std::string& error,
                  const std::function<void(const std::string&)>& progress, const std::string& comment,
                  bool withMask, CaseMeta* written = nullptr);

} // namespace vel
