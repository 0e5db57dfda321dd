#pragma once
// Display texts of the tags window's lines.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <string_view>

namespace vel {

// Text of a dataset element: "< N bytes >" for binary VRs and values that do not look like text,
// else the value with its spaces folded and cut to 70 characters. `vr` is empty in implicit VR.
void formatTagText(std::string_view vr, std::string_view value, uint32_t length, char (&text)[128]);

// Text of a file meta element: the printable bytes of its first 80 value bytes, up to the first NUL.
void formatMetaTagText(std::string_view value, char (&text)[128]);

// A tags-window line for (group, element); `vr` is the two VR letters, or empty in implicit VR.
TagEntry makeTagEntry(uint16_t group, uint16_t element, std::string_view vr);

} // namespace vel
