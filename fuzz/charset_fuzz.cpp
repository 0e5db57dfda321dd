// libFuzzer target: dicomTextToUtf8 with an arbitrary character set and value; the result must
// be valid UTF-8.

#include "dicom/charset.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t split = std::min<size_t>(data[0], size - 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string out = vel::dicomTextToUtf8(text.substr(split), text.substr(0, split));
    for (size_t i = 0; i < out.size();) {
        const unsigned char c = out[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > out.size()) __builtin_trap();
        i += n;
    }
    return 0;
}
