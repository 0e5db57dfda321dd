#pragma once
// A small lossless JPEG encoder (SOF3, one Huffman table) for the decoder's tests: any precision,
// predictor, point transform, restart interval, and interleaved or separate component scans.

#include <cstdint>
#include <vector>

namespace codectest {

struct LosslessOptions {
    int precision = 8;
    int predictor = 1;
    int pointTransform = 0;
    int components = 1;
    uint16_t restartInterval = 0; // in MCUs (0: none)
    bool interleaved = true;      // one scan for all components, else one scan each
};

// `samples` are interleaved, width × height × components values below 2^precision.
std::vector<uint8_t> encodeLossless(const std::vector<uint16_t>& samples, uint16_t width, uint16_t height,
                                    const LosslessOptions& o);

} // namespace codectest
