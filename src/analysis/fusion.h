#pragma once
// Fusion: a second series (for example PET) drawn in hot-iron colours over the grey of a base
// series (for example CT) with a chosen opacity.

#include "analysis/derived_images.h"

namespace vel {

// When both series carry patient geometry (position and orientation on every image), each base
// image is paired with the overlay image nearest along the base normal (within half the overlay's
// slice distance) and the overlay is resampled onto the base pixels through that geometry; other
// series pair image i with image i and skip pairs of different size. The base grey comes through
// the base image's own window. NeedTwoSeries for an empty series, Colour for colour series,
// DifferentSizes when no image could be paired.
DerivedImages makeFusionImages(const Series& base, const Series& overlay, float opacity);

// Smallest and largest modality value over every pixel of the series (the overlay's colour range).
struct ValueRange {
    float lo = 0, hi = 0;
};
ValueRange seriesValueRange(const Series& series);

} // namespace vel
