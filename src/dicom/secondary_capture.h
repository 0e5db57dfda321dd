#pragma once
// Writes one greyscale image record (8 or 16 bits, signed or not) as a Secondary Capture Part-10
// file in Explicit VR Little Endian, for derived series such as subtraction runs.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

struct CaptureIdentity {
    std::string studyUid, seriesUid, sopInstanceUid;
    int32_t seriesNumber = 1, instanceNumber = 1;
    std::string seriesDescription; // at most 64 characters are written
};

// The whole file; empty for colour images or an inconsistent pixel buffer.
std::vector<uint8_t> encodeSecondaryCapture(const DicomImage& image, const CaptureIdentity& id);

// Writes the file completely or not at all.
bool writeSecondaryCapture(const std::filesystem::path& path, const DicomImage& image,
                           const CaptureIdentity& id);

} // namespace vel
