#pragma once
// Geometry attributes (spacing, thickness, position, orientation, rescale, window): parsed into a
// FrameGeometry wherever they stand, so that the top level and the functional groups of enhanced
// multi-frame objects share one conversion, and a frame takes what its top level lacks from them.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <string_view>

namespace vel {

// The GeometryField bit of (group, element), 0 for any other attribute.
uint16_t geometryField(uint16_t group, uint16_t element);

// Parses the value text of a geometry attribute into `g` and marks it present. A value with a
// NaN or infinite number counts as missing: `g` keeps what it had.
void applyGeometryAttribute(uint16_t group, uint16_t element, std::string_view text, FrameGeometry& g);

// Copies the `fields` of `g` into the record.
void takeGeometry(const FrameGeometry& g, uint16_t fields, DicomImage& image);

// Fills what the top level of the dataset lacks from frame `frame`'s Per-Frame item, else from
// the Shared item.
void fillFrameGeometry(DicomImage& image, const FunctionalGroups& groups, uint32_t frame);

} // namespace vel
