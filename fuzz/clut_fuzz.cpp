// Arbitrary bytes as a CLUT file, parsed and applied to the render settings.

#include "volume/clut_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto values = vel::parseClut(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!values) return 0;
    vel::RenderSettings settings;
    vel::applyClut(settings, *values);
    const vel::CustomPalette& c = settings.custom;
    // The setters must leave every value finite, in range and the window at least 50 HU wide.
    if (!(c.lo >= -1000 && c.hi <= 2500 && c.hi - c.lo >= 50 - 1e-3f && c.alpha >= 0.2f && c.alpha <= 2 &&
          c.bright >= 0.4f && c.bright <= 2 && c.base >= 0 && c.base <= 12))
        std::abort();
    vel::customPalette(c);
    return 0;
}
