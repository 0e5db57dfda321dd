#pragma once
// JPEG (8-bit baseline and progressive Huffman) to RGBA; the only code that talks to libjpeg-turbo.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <span>

namespace vel {

// Decoder of the JPEG process family: the first image of the stream becomes 8-bit RGBA (a
// greyscale stream gives R = G = B). False, record unchanged, for streams it cannot decode
// (12-bit, lossless, arithmetic-coded, corrupt).
bool decodeJpegFamily(std::span<const uint8_t> stream, DicomImage& image);

} // namespace vel
