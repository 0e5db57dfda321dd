/*
 * Turns a typed date into the YYYYMMDD form and joins two such dates into a StudyDate search
 * range.
 */
#include "net/pacs_dates.h"

namespace pacs {

namespace {

int number(std::string_view digits) {
    int n = 0;
    // Only called on digit strings built by normalizeDate, so every char is 0–9.
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

} // namespace

std::optional<std::string> normalizeDate(std::string_view field) {
    std::string digits;
    for (char c : field) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ' ' && c != '-' && c != '.' && c != '/')
            return std::nullopt;
    }
    // An empty field, or one made only of separators, means no bound.
    if (digits.empty()) return std::string();
    if (digits.size() == 6) {
        // YYMMDD unless the first pair cannot be a year of this century's studies: then DDMMYY.
        if (number(digits.substr(0, 2)) >= 2) return "20" + digits;
        return "20" + digits.substr(4, 2) + digits.substr(2, 2) + digits.substr(0, 2);
    }
    if (digits.size() != 8) return std::nullopt;
    const int year = number(digits.substr(0, 4)), month = number(digits.substr(4, 2)),
              day = number(digits.substr(6, 2));
    // Only the ranges are checked, so day 31 is accepted in every month.
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return digits;
}

std::optional<std::string> dateRange(std::string_view from, std::string_view to) {
    const auto a = normalizeDate(from), b = normalizeDate(to);
    if (!a || !b) return std::nullopt;
    // When only one field is empty, the range is open at that end: 20240101 alone gives
    // "20240101-".
    if (a->empty() && b->empty()) return std::string();
    return *a + "-" + *b;
}

} // namespace pacs
