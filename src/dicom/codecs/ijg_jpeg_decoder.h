#pragma once
// Sequential DCT JPEG through DCMTK's IJG codecs: the 12-bit process 4, which the system's
// libjpeg-turbo (8-bit only) cannot decode, and 8-bit colour streams that must not be colour
// converted. The only file of ours that touches DCMTK.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one 8- or 12-bit sequential DCT stream into interleaved samples (8-bit streams into one
// byte per sample, 12-bit into two). A three-component stream is converted from YCbCr to RGB only
// when `ycbcr` is set; otherwise its samples are returned as coded. Fails on other processes, a
// malformed stream or a frame that disagrees with `expected`.
bool decodeIjgJpeg(std::span<const uint8_t> stream, const FrameLayout& expected, bool ycbcr,
                   DecodedFrame& out);

} // namespace vel
