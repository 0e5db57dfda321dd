#pragma once
// Messages for the user from the interface text table, in the language in force when they are made.

#include "load/text_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vel {

// The key's text with its printf placeholders filled from `args` (the same conversions in every
// language).
template <class... Args> std::string tableText(const char* key, Args... args) {
    const char* format = lookupText(key);
    if constexpr (sizeof...(Args) == 0) {
        return format;
    } else {
        const int size = std::max(0, std::snprintf(nullptr, 0, format, args...));
        std::string out(size_t(size), '\0');
        std::snprintf(out.data(), out.size() + 1, format, args...);
        return out;
    }
}

} // namespace vel
