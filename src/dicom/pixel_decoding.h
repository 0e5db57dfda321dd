#pragma once
// Decoding of encapsulated (compressed) pixel data into the record's native layout.
//
// Each transfer-syntax family has one decoder, in a file of its own under codecs/, listed in the
// table of pixel_decoding.cpp. A decoder has the signature of PixelDecoder:
//   - `stream` is every fragment after the Basic Offset Table, concatenated in file order;
//     `image.fragments` still holds the same fragments one by one (one per frame for some syntaxes);
//   - `image` holds what the dataset said (rows, columns, bits, photometric, transfer syntax ...);
//   - on success it fills `pixels` in the record's layout (greyscale native 8/16-bit little endian,
//     or 8-bit RGBA) with the fields that describe it, and returns true; `encapsulated` is cleared
//     by decodeEncapsulated;
//   - on failure it returns false and leaves the record unchanged.
// Decoders keep no state and run concurrently on different records.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

using PixelDecoder = bool (*)(std::span<const uint8_t> stream, DicomImage& image);

// One row of the dispatch table: a Transfer Syntax UID (or a UID prefix) and its decoder.
struct PixelCodec {
    std::string_view transferSyntax;
    bool prefix; // true: matches every UID that begins with transferSyntax
    PixelDecoder decode;
};

// The decoder for a transfer syntax: the first matching row of the table, or nullptr.
PixelDecoder findPixelDecoder(std::string_view transferSyntax);

// Decodes `image.fragments` by its transfer syntax; false (record unchanged) when no decoder
// takes the syntax or the decoder fails. Clears `encapsulated` on success.
bool decodeEncapsulated(DicomImage& image);

// The fixed window of colour decoded from baseline JPEG: centre 127.5, width 256.
void setColourWindow(DicomImage& image);

// Stores a decoded 8-bit RGBA image of width × height: the colour fields, the fixed window of
// 8-bit colour (centre 127.5, width 256) and the pixels.
void storeDecodedRgba(DicomImage& image, uint32_t width, uint32_t height, std::vector<uint8_t>&& rgba);

} // namespace vel
