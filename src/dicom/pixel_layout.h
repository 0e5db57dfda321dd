#pragma once
// Brings one frame of stored pixels into the record's layout: greyscale as native 8- or 16-bit
// samples with the dataset's signedness, colour as interleaved 8-bit RGB (which the reader then
// widens to RGBA). Undoes big-endian byte order, planar configuration, YBR colour and the
// sub-sampled YBR_FULL_422 layout, and looks PALETTE COLOR indices up in their tables.

#include "dicom/codecs/decoded_frame.h"
#include "dicom/dicom_image.h"

namespace vel {

// Converts image.pixels, one frame as stored natively, in place. False when the layout cannot
// become the record's (for example 32-bit greyscale, or too few bytes for the frame).
bool convertNativeFrame(DicomImage& image);

// Takes a frame from a codec into image.pixels (native width of the dataset, signed samples
// sign-extended) and converts its colour model like a native frame; false when it cannot.
bool storeDecodedFrame(DecodedFrame&& frame, DicomImage& image);

// Bytes one stored frame occupies in native Pixel Data (0 when the layout is not supported).
size_t nativeFrameBytes(const DicomImage& image);

} // namespace vel
