#pragma once
// JPEG Extended with 12-bit samples (process 4): the only file of ours that touches DCMTK's
// 12-bit IJG codec, since the system's libjpeg-turbo is built for 8 bits only.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one 12-bit sequential DCT stream into interleaved 16-bit samples; a three-component
// stream is converted from YCbCr to RGB when `ycbcr` is set. Fails on other precisions, a malformed
// stream or a frame that disagrees with `expected`.
bool decodeJpeg12(std::span<const uint8_t> stream, const FrameLayout& expected, bool ycbcr,
                  DecodedFrame& out);

} // namespace vel
