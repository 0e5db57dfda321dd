#pragma once
// JPEG-LS, lossless and near-lossless: the only file of ours that touches CharLS.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one JPEG-LS code-stream into interleaved samples (2 to 16 bits, 1 to 4 components).
// Fails when the stream is malformed or its size disagrees with `expected`.
bool decodeJpegLs(std::span<const uint8_t> stream, const FrameLayout& expected, DecodedFrame& out);

} // namespace vel
