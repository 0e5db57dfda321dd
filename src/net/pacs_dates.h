#pragma once
// The PACS dialog's date fields: what the user typed, read as a study date, and the two combined
// into the StudyDate range of a search.

#include <optional>
#include <string>
#include <string_view>

namespace pacs {

// The date of one field: "" for no bound, "YYYYMMDD", or nothing when the text is not a date. Digits
// may be separated by spaces, '-', '.', '/'; six digits are YYMMDD (years 2002-2099) or, when they
// begin with 00 or 01, DDMMYY; eight digits are YYYYMMDD within 1900-2100.
std::optional<std::string> normalizeDate(std::string_view field);

// The range of a search: "", "FROM-", "-TO" or "FROM-TO"; nothing when either field is not a date.
std::optional<std::string> dateRange(std::string_view from, std::string_view to);

} // namespace pacs
