#pragma once
// RLE Lossless: one frame of PackBits segments, one segment per byte plane of each sample.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one RLE frame. The stream carries no size, so `layout` must give width, height, samples
// (1-3) and bits allocated (8, 16 or 32). Fails on a malformed header or short segments.
bool decodeRle(std::span<const uint8_t> stream, const FrameLayout& layout, DecodedFrame& out);

} // namespace vel
