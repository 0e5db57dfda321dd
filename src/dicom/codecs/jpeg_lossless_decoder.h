#pragma once
// JPEG Lossless, Huffman coded (processes 14 and 14 SV1), 2 to 16 bits, any predictor, point
// transform and restart interval.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one lossless JPEG stream (SOF3) into interleaved samples. Fails on any other process,
// sub-sampled components, a malformed stream or a frame that disagrees with `expected`.
bool decodeJpegLossless(std::span<const uint8_t> stream, const FrameLayout& expected, DecodedFrame& out);

} // namespace vel
