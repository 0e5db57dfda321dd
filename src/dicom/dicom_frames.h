#pragma once
// Multi-frame files: one image per frame, in file order, for native and encapsulated pixel data
// (with or without a Basic Offset Table).
//
// The loading pipeline reads files with readDicomFrames (and archive entries with
// parseDicomFrames) so that a cine clip or an enhanced multi-frame object gives all its frames;
// parseDicom/readDicomFile keep returning the first frame only.

#include "dicom/dicom_image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vel {

// Parses a complete file image into one record per frame (filePath left empty). False, with
// `frames` empty, when no frame can be read; frames that cannot be decoded are left out. On false,
// `why` (when given) says in a few words why the file gave no image, for the load report.
bool parseDicomFrames(std::span<const uint8_t> bytes, std::vector<DicomImage>& frames,
                      std::string* why = nullptr);

// Reads a whole file and parses it with parseDicomFrames; sets filePath of every frame.
bool readDicomFrames(const std::filesystem::path& path, std::vector<DicomImage>& frames,
                     std::string* why = nullptr);

// The same, reading the file into `scratch`: a caller that passes one buffer for file after file
// reuses its memory instead of faulting in fresh pages for every file.
bool readDicomFrames(const std::filesystem::path& path, std::vector<DicomImage>& frames,
                     std::vector<uint8_t>& scratch, std::string* why = nullptr);

// Keeps only frame `index` of a record just walked by readDataset: a slice of native pixels or
// the fragments of that frame. False when the frame does not exist.
bool selectFrame(DicomImage& image, uint32_t index);

// How many frames a walked record holds (1 for a record without pixels).
uint32_t frameCount(const DicomImage& image);

} // namespace vel
