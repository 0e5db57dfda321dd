#pragma once
// Reads one DICOM file (Part-10 file or bare dataset) into the image record. Pure functions of
// their input: safe to run concurrently on different records.

#include "dicom/dicom_image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace vel {

// Reads the whole file and parses it; sets image.filePath on success. False when the file cannot
// be opened, is empty, cannot be read completely or does not parse.
bool readDicomFile(const std::filesystem::path& path, DicomImage& image);

// Parses a complete file image held in memory. `image` is reset first; on false the partially
// filled record is to be discarded.
bool parseDicom(const uint8_t* data, size_t size, DicomImage& image);

inline bool parseDicom(std::span<const uint8_t> bytes, DicomImage& image) {
    return parseDicom(bytes.data(), bytes.size(), image);
}

// The two halves of parseDicom, shared with the multi-frame reader (dicom_frames.h).
// readDataset resets `image` and walks the dataset into it (false only when a deflated dataset
// cannot be inflated); finishImage decodes or converts the one frame left in `image` into the
// record's layout, checks its size and sets the automatic window. On false, `why` (when given)
// says in a few words what kept the frame from being an image.
bool readDataset(const uint8_t* data, size_t size, DicomImage& image);
bool finishImage(DicomImage& image, std::string* why = nullptr);

} // namespace vel
