// Arbitrary bytes as a gzip member (the first step of reading a .nii.gz mask), and every input
// through a gzip round trip that must give it back unchanged.

#include "volume/gzip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)vel::gunzipBytes(bytes);
    const auto packed = vel::gzipBytes(bytes);
    if (!packed) __builtin_trap();
    const auto back = vel::gunzipBytes(*packed);
    if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end())) __builtin_trap();
    return 0;
}
