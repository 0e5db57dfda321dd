/*
 * Decodes one frame per codec: each decoder runs its codec on the stream with the record's
 * dimensions and sample layout, then commits the result through store. store converts on a copy of
 * the record, so a failed conversion leaves the record as it was. JPEG streams are first sorted by
 * the process that their frame header declares. Only the 8-bit Huffman case can hand off to
 * decodeJpegFamily, and only that case sets the fixed colour window itself.
 */
#include "dicom/frame_decoders.h"

#include "dicom/codecs/ijg_jpeg_decoder.h"
#include "dicom/codecs/j2k_decoder.h"
#include "dicom/codecs/jpeg_decoder.h"
#include "dicom/codecs/jpeg_frame_info.h"
#include "dicom/codecs/jpeg_lossless_decoder.h"
#include "dicom/codecs/jpegls_decoder.h"
#include "dicom/codecs/rle_decoder.h"
#include "dicom/pixel_decoding.h"
#include "dicom/pixel_layout.h"

namespace vel {

namespace {

FrameLayout layoutOf(const DicomImage& image) {
    return {image.columns, image.rows, image.samplesPerPixel, image.bitsAllocated};
}

// Stores a decoded frame only when the whole conversion succeeds, so a failure changes nothing.
bool store(DecodedFrame&& frame, DicomImage& image) {
    // storeDecodedFrame writes rows and columns before later steps can still fail, which is why it
    // works on a copy.
    DicomImage converted = image;
    if (!storeDecodedFrame(std::move(frame), converted)) return false;
    image = std::move(converted);
    return true;
}

} // namespace

bool decodeJpegFrame(std::span<const uint8_t> stream, DicomImage& image) {
    JpegFrameInfo info;
    if (!readJpegFrameInfo(stream, info)) return false;
    DecodedFrame frame;
    switch (info.process) {
    case JpegProcess::Huffman8:
        // Without a JFIF or Adobe marker libjpeg-turbo takes three components for YCbCr, but RGB
        // data were coded as they are.
        if (info.components != 3 || info.declaresColourSpace || image.stored.photometric != "RGB")
            return decodeJpegFamily(stream, image);
        // Only three-component RGB streams without a colour-space marker reach this line. They
        // decode with the flag false and get the 8-bit colour window once stored.
        if (!decodeIjgJpeg(stream, layoutOf(image), false, frame) || !store(std::move(frame), image))
            return false;
        setColourWindow(image);
        return true;
    case JpegProcess::Extended12:
        // The flag is true only for photometric interpretations that begin with YBR.
        return decodeIjgJpeg(stream, layoutOf(image), image.stored.photometric.starts_with("YBR"), frame) &&
               store(std::move(frame), image);
    case JpegProcess::Lossless:
        return decodeJpegLossless(stream, layoutOf(image), frame) && store(std::move(frame), image);
    // Unsupported processes fall through to false, and the record is left untouched.
    case JpegProcess::Unsupported:
        break;
    }
    return false;
}

bool decodeJpegLsFrame(std::span<const uint8_t> stream, DicomImage& image) {
    DecodedFrame frame;
    return decodeJpegLs(stream, layoutOf(image), frame) && store(std::move(frame), image);
}

bool decodeJpeg2000Frame(std::span<const uint8_t> stream, DicomImage& image) {
    DecodedFrame frame;
    return decodeJpeg2000(stream, layoutOf(image), frame) && store(std::move(frame), image);
}

bool decodeRleFrame(std::span<const uint8_t> stream, DicomImage& image) {
    DecodedFrame frame;
    return decodeRle(stream, layoutOf(image), frame) && store(std::move(frame), image);
}

} // namespace vel
