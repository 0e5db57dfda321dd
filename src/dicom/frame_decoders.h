#pragma once
// The decoders of the dispatch table in pixel_decoding.cpp for the codecs under codecs/: each
// takes one frame's code-stream, checks it against the dataset's frame and stores the result in
// the record's layout (pixel_layout.h). False leaves nothing usable in the record.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <span>

namespace vel {

// JPEG processes by the stream's frame header: 8-bit Huffman (libjpeg-turbo), 12-bit extended,
// lossless (processes 14 and 14 SV1).
bool decodeJpegFrame(std::span<const uint8_t> stream, DicomImage& image);
bool decodeJpegLsFrame(std::span<const uint8_t> stream, DicomImage& image);
bool decodeJpeg2000Frame(std::span<const uint8_t> stream, DicomImage& image);
bool decodeRleFrame(std::span<const uint8_t> stream, DicomImage& image);

} // namespace vel
