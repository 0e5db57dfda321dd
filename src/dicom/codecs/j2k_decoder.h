#pragma once
// JPEG 2000 and High-Throughput JPEG 2000: the only file of ours that touches OpenJPEG.
//
// Other subsystems that hold a JPEG 2000 code-stream (the CBCT package import, for one) call
// decodeJpeg2000 with a default FrameLayout{} rather than opening OpenJPEG themselves: the frame
// size then comes from the code-stream, capped at kMaxUnannouncedSamples.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one raw code-stream (J2K, HTJ2K) or JP2 file from memory into interleaved samples; the
// codec's colour transform is undone, signed components stay signed. Fails on a malformed stream,
// components of different sizes or precisions above 16 bits.
bool decodeJpeg2000(std::span<const uint8_t> stream, const FrameLayout& expected, DecodedFrame& out);

} // namespace vel
