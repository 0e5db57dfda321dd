#pragma once
// Conversions of the value texts of the attributes the reader applies to the image record.
// Texts end at their first NUL, as the C string functions the format's conventions come from.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <string_view>

namespace vel {

// A decimal number as the standard string-to-double conversion reads it: leading spaces skipped,
// reading stops at the first character that cannot continue the number. `used` receives the
// number of characters consumed (0 when there is no number).
double parseDecimal(std::string_view text, size_t& used);
double parseDecimal(std::string_view text);

// A decimal integer (leading spaces, optional sign), clamped to the 32-bit range; 0 when absent.
int32_t parseInteger(std::string_view text);

// hh·10000 + mm·100 + ss from "hh:mm:ss" or "hhmmss[.frac]"; `previous` when neither matches.
int32_t parseAcquisitionTime(std::string_view text, int32_t previous);

// A double converted to int32 with truncation toward zero, clamped to the range (NaN gives 0).
int32_t truncateToInt32(double value);

// Applies the value of tag (group, element) to the record when it is one the viewer uses.
// `value` holds at most the first 256 value bytes; `length` and `remaining` are the element's
// length and the bytes left after its header (binary attributes need two of both).
void applyAttribute(uint16_t group, uint16_t element, std::string_view value, uint32_t length,
                    size_t remaining, DicomImage& image);

} // namespace vel
