#pragma once
// The frame header of a JPEG stream: which process wrote it and the frame it holds. Decides which
// JPEG decoder a stream goes to.

#include <cstdint>
#include <span>

namespace vel {

enum class JpegProcess { Huffman8, Extended12, Lossless, Unsupported };

struct JpegFrameInfo {
    JpegProcess process = JpegProcess::Unsupported;
    uint8_t sofMarker = 0;
    uint16_t precision = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t components = 0;
    bool declaresColourSpace = false; // a JFIF or Adobe marker precedes the frame
};

// Walks the marker segments up to the first start-of-frame. False when there is none or a segment
// runs past the end.
bool readJpegFrameInfo(std::span<const uint8_t> stream, JpegFrameInfo& info);

} // namespace vel
