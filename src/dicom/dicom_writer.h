#pragma once
// Writes one CT slice as a Part-10 file in Explicit VR Little Endian (CT Image Storage).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct DicomSlice {
    int32_t width = 0, height = 0;                  // columns, rows
    std::span<const uint16_t> pixels;               // width x height samples, top row first
    int32_t sliceIndex = 0;                         // 0-based position in the series
    float spacingX = 1, spacingY = 1, spacingZ = 1; // mm; spacingZ is also the slice distance
    std::string patientName;                        // printable ASCII
    float windowWidth = 0, windowLevel = 0;
    std::string studyUid, seriesUid, sopInstanceUid, frameOfReferenceUid;
    std::string studyDate; // digits, or empty
    std::string seriesDescription = "INVFile"; // at most 64 characters
};

// The whole file as bytes; empty when the slice is inconsistent (size, pixel count).
std::vector<uint8_t> encodeDicomSlice(const DicomSlice& slice);

// Writes the file completely or not at all (temporary file in the same folder, then renamed over `path`).
bool writeDicomSlice(const std::filesystem::path& path, const DicomSlice& slice);

} // namespace vel
