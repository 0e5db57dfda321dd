#pragma once
// The volume windows' texts from the interface text table, looked up when they are shown.

#include "volume/table_text.h"

#include <QString>

namespace vel {

inline QString textOf(const char* key) { return QString::fromUtf8(lookupText(key)); }

// The key's text with its printf placeholders filled in (a string argument is UTF-8).
template <class... Args> QString formatText(const char* key, Args... args) {
    return QString::fromStdString(tableText(key, args...));
}

// A file dialog's filter: the named kind with its patterns, then every file.
inline QString fileFilterText(const char* nameKey, const char* patterns) {
    return QStringLiteral("%1 (%2);;%3 (*.*)")
        .arg(textOf(nameKey), QString::fromLatin1(patterns), textOf("volAllFiles"));
}

} // namespace vel
