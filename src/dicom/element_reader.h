#pragma once
// The dataset walk: one cursor over little-endian elements, a walker that reads elements until the
// image is complete, and the reader of one element that applies the attributes the viewer uses.

#include "dicom/dicom_image.h"

#include <cstddef>
#include <cstdint>

namespace vel {

// Items nest at most this deep: a deeper sequence of defined length is stepped over, one of
// undefined length ends the walk.
inline constexpr int kMaxSequenceDepth = 8;
// Value texts (and raw attribute bytes) are capped at this many bytes.
inline constexpr size_t kMaxValueText = 256;
inline constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;

struct ElementCursor {
    const uint8_t* pos = nullptr;
    size_t remaining = 0;
    bool explicitVr = true;
    bool bigEndian = false; // Explicit VR Big Endian: lengths, tags and binary values swapped

    void advance(size_t n) {
        pos += n;
        remaining -= n;
    }
};

// True for the explicit-VR value representations whose header carries 2 reserved bytes and a
// 32-bit length.
bool hasLongLength(const char vr[2]);

// Reads the elements of one level until the image is complete (top level), an item delimiter
// (inside an item) or the end of the bytes; false when an element could not be read (or `depth` is
// beyond kMaxSequenceDepth, in which case nothing is read). Only depth 0 fills the record.
bool walkElements(ElementCursor& cur, DicomImage& image, int depth);

// Reads one element at the cursor and applies it to `image`; false when it cannot be read.
bool readElement(ElementCursor& cur, DicomImage& image, int depth);

} // namespace vel
