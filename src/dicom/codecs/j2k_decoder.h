#pragma once
// JPEG 2000 and High-Throughput JPEG 2000: the only file of ours that touches OpenJPEG.
//
// Other subsystems that hold a JPEG 2000 code-stream (the CBCT package import, for one) call
// decodeJpeg2000 with a default FrameLayout{} rather than opening OpenJPEG themselves: the frame
// size then comes from the code-stream, capped at kMaxUnannouncedSamples. Image frames carry at most
// four components; a volume packed as one component per slice asks for more.

#include "dicom/codecs/decoded_frame.h"

#include <cstdint>
#include <span>

namespace vel {

// Decodes one raw code-stream (J2K, HTJ2K) or JP2 file from memory into interleaved samples; the
// codec's colour transform is undone, signed components stay signed. Fails on a malformed stream,
// components of different sizes or precisions above 16 bits, or more than `maxComponents` components.
bool decodeJpeg2000(std::span<const uint8_t> stream, const FrameLayout& expected, DecodedFrame& out,
                    uint32_t maxComponents = 4);

// The most components a JPEG 2000 code-stream may declare.
inline constexpr uint32_t kMaxJpeg2000Components = 16384;

} // namespace vel
