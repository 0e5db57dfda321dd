#pragma once
// Display text of DICOM strings: raw value bytes converted to UTF-8 by the dataset's Specific
// Character Set (0008,0005). The record keeps the raw bytes; only what is shown goes through here.

#include <string>
#include <string_view>

namespace vel {

// Converts `raw` (one value field, padding included) to UTF-8 according to `specificCharacterSet`
// (the raw value of (0008,0005), backslash-separated terms). Handles the single-byte ISO 8859
// sets, JIS X 0201, TIS 620, UTF-8, GB18030 and GBK, and ISO 2022 code extension (escape sequences
// switching to JIS X 0208/0212, KS X 1001, GB 2312 or an ISO 8859 set). Without a character set,
// valid UTF-8 is kept and anything else is read as Latin-1. Bytes that do not decode become U+FFFD.
std::string dicomTextToUtf8(std::string_view raw, std::string_view specificCharacterSet);

} // namespace vel
