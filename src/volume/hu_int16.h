#pragma once
// Hounsfield values kept in 16 bits (the reformats' cell volume, the STL grid) saturate at the
// type's ends rather than wrap; a value that is not a number goes to the lowest.

#include <cstdint>
#include <limits>

namespace vel {

inline int16_t saturateToInt16(float hu) {
    constexpr int16_t kLowest = std::numeric_limits<int16_t>::min();
    constexpr int16_t kHighest = std::numeric_limits<int16_t>::max();
    if (!(hu > float(kLowest))) return kLowest;
    if (hu > float(kHighest)) return kHighest;
    return int16_t(hu);
}

} // namespace vel
