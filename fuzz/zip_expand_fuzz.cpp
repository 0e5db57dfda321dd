// Feeds arbitrary bytes to the in-memory ZIP expansion (entries, nested archives, extraction budget).

#include "load/expand_input.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vel::ExpandedInput out;
    vel::expandArchiveBytes(std::span<const uint8_t>(data, size), "fuzz.zip", out);
    for (const vel::LoadItem& item : out.items)
        if (!item.inMemory()) __builtin_trap();
    return 0;
}
