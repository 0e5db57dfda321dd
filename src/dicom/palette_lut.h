#pragma once
// PALETTE COLOR lookup tables: plain and segmented tables expanded to 8-bit channel values.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <vector>

namespace vel {

// One channel's table with one value per entry as stored (8 or 16 bits); empty when the table
// is malformed.
std::vector<uint16_t> expandPaletteLut(const PaletteLut& lut);

} // namespace vel
