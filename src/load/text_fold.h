#pragma once
// Case-insensitive comparison of UTF-8 text (Latin, Latin-1 and Cyrillic letters), as file systems
// that ignore case compare names.

#include <string_view>

namespace vel {

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// True when `text` ends in `suffix` (ASCII), ignoring ASCII case.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

} // namespace vel
