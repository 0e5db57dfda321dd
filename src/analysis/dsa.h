#pragma once
// Digital subtraction: every image of a series minus its first image, in modality units, as signed
// 16-bit images shown with window 0/400.

#include "analysis/derived_images.h"

namespace vel {

// One image per source image, in order; the first image, and any whose size differs from the
// first, stay zero. NeedFrames below two images, Colour for colour series.
DerivedImages makeDsaImages(const Series& source);

} // namespace vel
