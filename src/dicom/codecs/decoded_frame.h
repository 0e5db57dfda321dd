#pragma once
// What every codec returns for one frame: interleaved samples, little endian, one byte per sample
// up to 8 bits and two above (four for 32-bit RLE).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

// The frame the dataset announces. A zero width or height means "take it from the code-stream";
// then the decoders still cap the frame at kMaxUnannouncedSamples.
struct FrameLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bitsAllocated = 16;
};

// Guards allocations when nothing announced the frame size (64 Mi samples).
inline constexpr uint64_t kMaxUnannouncedSamples = uint64_t(1) << 26;

struct DecodedFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bitsAllocated = 8; // 8, 16 or 32: the storage of one sample
    uint16_t precision = 8;     // significant bits of a sample
    bool isSigned = false;      // samples are two's complement in bitsAllocated bits
    std::vector<uint8_t> data;

    uint32_t bytesPerSample() const { return bitsAllocated / 8u; }
    size_t sampleCount() const { return size_t(width) * height * samples; }
};

// True when a code-stream's frame agrees with what the dataset announced (a zero field of the
// layout accepts anything) and is not absurdly large.
inline bool frameFits(const FrameLayout& expected, uint32_t width, uint32_t height, uint32_t samples) {
    if (width == 0 || height == 0 || samples == 0) return false;
    if (expected.width && expected.width != width) return false;
    if (expected.height && expected.height != height) return false;
    if ((!expected.width || !expected.height) && uint64_t(width) * height * samples > kMaxUnannouncedSamples)
        return false;
    return true;
}

} // namespace vel
