#pragma once
// Settings files in the Windows private-profile format (veldor.ini, keys.ini, pacs.ini, order.ini):
// "[section]" lines, then "key=value" lines; lines starting with ';' are comments. Reading follows
// GetPrivateProfileString: section and key names compare without regard to case, the first match
// wins, the value is trimmed of spaces and tabs and of one pair of enclosing quotes. Writing changes
// one line and keeps the rest of the file as it was; the file is created on the first write (its
// folder must exist) and replaced whole through a temporary file, never left half-written.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

// The lines of one settings file, held in memory between reading and writing.
struct IniText {
    std::vector<std::string> lines; // without line ends
    bool crlf = true;               // line ends written back: CRLF unless the file used bare LF
    bool utf8Mark = false;          // the file began with a UTF-8 byte-order mark, written back
};

// Parses file contents (UTF-8, an optional UTF-8 byte-order mark, or UTF-16LE with its mark).
IniText parseIni(std::string_view bytes);
std::string serializeIni(const IniText& text);

// The value of the key, or nothing when the section or the key is missing.
std::optional<std::string> iniValue(const IniText& text, std::string_view section, std::string_view key);
// Sets the key (adding the section and the key as needed); false for names or values that the
// format cannot hold (line breaks, '=' or a leading '[' or ';' in a key, ']' in a section).
bool iniSet(IniText& text, std::string_view section, std::string_view key, std::string_view value);
// Removes every line of the key in the section; false when there was none.
bool iniRemoveKey(IniText& text, std::string_view section, std::string_view key);
// Removes the section header and all lines up to the next section, for every section of that
// name; false when there was none.
bool iniRemoveSection(IniText& text, std::string_view section);

// The file operations. iniRead gives `defaultValue` when the file, the section or the key is missing
// and cuts the value to `maxChars` characters. The others return false when the file could not be
// read or written; deleting from a missing file changes nothing and succeeds.
std::string iniRead(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view defaultValue, size_t maxChars);
bool iniWrite(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value);
// Sets several keys of one section in one replacement of the file; `ownerOnly` for files holding a
// secret (the file is then readable by its owner only).
bool iniWriteKeys(const std::filesystem::path& file, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& values, bool ownerOnly);
bool iniDeleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key);
bool iniDeleteSection(const std::filesystem::path& file, std::string_view section);

} // namespace vel
