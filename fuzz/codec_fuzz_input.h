#pragma once
// Splits a fuzz input into the frame a dataset would announce (first 6 bytes: width, height,
// samples and bits allocated, 0 meaning "not announced") and the code-stream.

#include "dicom/codecs/decoded_frame.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct CodecFuzzInput {
    vel::FrameLayout layout;
    std::span<const uint8_t> stream;
};

inline bool splitCodecFuzzInput(const uint8_t* data, size_t size, CodecFuzzInput& in) {
    if (size < 6) return false;
    in.layout.width = uint32_t(data[0] | data[1] << 8) % 2048;
    in.layout.height = uint32_t(data[2] | data[3] << 8) % 2048;
    in.layout.samples = uint16_t(data[4] % 4 + 1);
    in.layout.bitsAllocated = uint16_t(8 << (data[5] % 3));
    in.stream = {data + 6, size - 6};
    return true;
}
