/*
 * Chooses a frame decoder for the record's transfer syntax from a fixed table and runs it on the
 * encapsulated fragments joined into one stream. Lookup scans the table in order and returns the
 * first row whose UID matches exactly or, for a prefix row, as leading text. The record is marked
 * as no longer encapsulated only after its decoder succeeds.
 */
#include "dicom/pixel_decoding.h"

#include "dicom/frame_decoders.h"

namespace vel {

namespace {

// First matching row wins: exact UIDs go before a prefix that also covers them.
constexpr PixelCodec kCodecs[] = {
    {"1.2.840.10008.1.2.4.5", true, decodeJpegFrame},        // JPEG processes (baseline, extended, lossless)
    {"1.2.840.10008.1.2.4.70", false, decodeJpegFrame},      // JPEG Lossless, first-order prediction
    {"1.2.840.10008.1.2.4.80", false, decodeJpegLsFrame},    // JPEG-LS lossless
    {"1.2.840.10008.1.2.4.81", false, decodeJpegLsFrame},    // JPEG-LS near-lossless
    {"1.2.840.10008.1.2.4.90", false, decodeJpeg2000Frame},  // JPEG 2000 lossless only
    {"1.2.840.10008.1.2.4.91", false, decodeJpeg2000Frame},  // JPEG 2000
    {"1.2.840.10008.1.2.4.201", false, decodeJpeg2000Frame}, // HTJ2K lossless
    {"1.2.840.10008.1.2.4.202", false, decodeJpeg2000Frame}, // HTJ2K lossless RPCL
    {"1.2.840.10008.1.2.4.203", false, decodeJpeg2000Frame}, // HTJ2K
    {"1.2.840.10008.1.2.5", false, decodeRleFrame},          // RLE Lossless
};

bool matches(const PixelCodec& codec, std::string_view transferSyntax) {
    // A prefix row matches by leading text, so the ...4.5 row also takes ...4.50 and ...4.57.
    return codec.prefix ? transferSyntax.starts_with(codec.transferSyntax)
                        : transferSyntax == codec.transferSyntax;
}

constexpr float kColourWindowCenter = 127.5f;
constexpr float kColourWindowWidth = 256.0f;

} // namespace

PixelDecoder findPixelDecoder(std::string_view transferSyntax) {
    for (const PixelCodec& codec : kCodecs)
        if (matches(codec, transferSyntax)) return codec.decode;
    return nullptr;
}

bool decodeEncapsulated(DicomImage& image) {
    const PixelDecoder decode = findPixelDecoder(image.transferSyntax);
    if (!decode) return false;
    size_t total = 0;
    // Sums the fragment sizes first so the joined stream is allocated once.
    for (const auto& f : image.fragments) total += f.size();
    std::vector<uint8_t> stream;
    stream.reserve(total);
    for (const auto& f : image.fragments) stream.insert(stream.end(), f.begin(), f.end());
    if (!decode(stream, image)) return false;
    // Cleared only after success, so a failed decode leaves the record still marked encapsulated.
    image.encapsulated = false;
    return true;
}

void setColourWindow(DicomImage& image) {
    // A centre of 127.5 with width 256 spans the full 0 to 255 range of 8-bit samples.
    image.windowCenter = kColourWindowCenter;
    image.windowWidth = kColourWindowWidth;
}

void storeDecodedRgba(DicomImage& image, uint32_t width, uint32_t height, std::vector<uint8_t>&& rgba) {
    image.columns = width;
    image.rows = height;
    // Four samples per pixel marks the RGBA layout.
    image.samplesPerPixel = 4;
    image.bitsAllocated = 8;
    image.isColor = true;
    setColourWindow(image);
    image.pixels.assign(rgba.begin(), rgba.end());
}

} // namespace vel
