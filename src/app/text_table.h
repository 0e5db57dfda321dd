#pragma once
// The interface texts as Qt strings, for widgets. The table itself (lookupText, languages) is core
// code in load/text_table.h so that every window, of whatever subsystem, can reach it.

#include "load/text_table.h"

#include <QString>

namespace vel {

// The current language's text for the key as a QString; empty for an unknown key.
inline QString uiText(std::string_view key) { return QString::fromUtf8(lookupText(key)); }

} // namespace vel
