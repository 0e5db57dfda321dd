#pragma once
// Attributes that say how the stored pixels are laid out (photometric interpretation, planar
// configuration, frames, palette tables) and the character set, taken into the record as the
// element reader meets them.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vel {

// Applies (group, element) when it is one of these attributes. `value` is the whole value present
// in the buffer (palette tables exceed the reader's 256-byte value text); `bigEndian` says its
// binary values are big endian. The character set counts only at depth 0.
void applyPixelAttribute(uint16_t group, uint16_t element, std::span<const uint8_t> value, bool bigEndian,
                         int depth, DicomImage& image);

// The value with each 16-bit word byte-swapped, in `buffer` (at least value.size() bytes).
std::string_view swapWords(std::string_view value, char* buffer);

} // namespace vel
