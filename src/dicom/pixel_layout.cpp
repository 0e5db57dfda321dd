/*
 * Converts one frame of stored pixels into the record's layout: greyscale as 8 or 16-bit
 * little-endian samples, or interleaved 8-bit RGB. convertNativeFrame works on uncompressed data
 * in place. It fixes byte order, expands 4:2:2 pairs or interleaves planes, narrows and converts
 * colour, unpacks 1-bit data or applies a palette. storeDecodedFrame passes codec output through
 * the same colour, sign-extension and palette steps. nativeFrameBytes gives the size one native
 * frame must have, or 0 for layouts not handled. A false return can leave the record partly
 * changed, which is why frame_decoders.cpp converts on a copy.
 */
#include "dicom/pixel_layout.h"
#include "dicom/byte_order.h"

#include "dicom/palette_lut.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vel {

namespace {

constexpr std::string_view kPalette = "PALETTE COLOR";
constexpr std::string_view kYbrFull = "YBR_FULL";
constexpr std::string_view kYbrFull422 = "YBR_FULL_422";

bool isSubsampled422(const DicomImage& image) {
    // Only 8-bit three-sample data are treated as packed pairs.
    return image.stored.photometric == kYbrFull422 && image.samplesPerPixel == 3 && image.bitsAllocated == 8;
}

bool isYbrFull(const DicomImage& image) {
    return image.stored.photometric == kYbrFull || image.stored.photometric == kYbrFull422;
}

size_t pixelCount(const DicomImage& image) { return size_t(image.rows) * image.columns; }

void swapBytes(PixelBytes& data, size_t unit) {
    // Reverses each group of unit bytes; a partial group at the end is left as it is.
    for (size_t i = 0; i + unit <= data.size(); i += unit)
        std::reverse(data.begin() + i, data.begin() + i + unit);
}

// Y1 Y2 Cb Cr for each pair of pixels becomes Y Cb Cr for each pixel. Pairs run through the frame
// as one stream, so with an odd number of columns a pair spans two rows.
PixelBytes expand422(const PixelBytes& in, const DicomImage& image) {
    const size_t pixels = pixelCount(image);
    PixelBytes out(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        // Pixel i reads Y from position i % 2 of pair i / 2. For example, pixel 5 takes byte 9 of
        // the pair starting at byte 8 and shares its Cb and Cr at bytes 10 and 11.
        const uint8_t* pair = in.data() + (i / 2) * 4;
        out[3 * i] = pair[i % 2];
        out[3 * i + 1] = pair[2];
        out[3 * i + 2] = pair[3];
    }
    return out;
}

PixelBytes interleavePlanes(const PixelBytes& in, size_t pixels, size_t bytesPerSample) {
    PixelBytes out(pixels * 3 * bytesPerSample);
    for (size_t s = 0; s < 3; ++s)
        for (size_t i = 0; i < pixels; ++i)
            std::copy_n(in.data() + (s * pixels + i) * bytesPerSample, bytesPerSample,
                        out.data() + (i * 3 + s) * bytesPerSample);
    return out;
}

// Keeps the top 8 significant bits of each little-endian sample.
PixelBytes narrowTo8(const PixelBytes& in, size_t bytesPerSample, int significantBits) {
    // The shift drops the bits below the top eight significant ones, limited to the sample width.
    // With 12 significant bits in 2 bytes the shift is 4, so 4095 becomes 255; larger values are
    // capped at 255.
    const int shift = std::clamp(significantBits - 8, 0, int(bytesPerSample) * 8 - 8);
    PixelBytes out(in.size() / bytesPerSample);
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = 0;
        for (size_t b = 0; b < bytesPerSample; ++b) v |= uint32_t(in[i * bytesPerSample + b]) << (8 * b);
        out[i] = uint8_t(std::min<uint32_t>(v >> shift, 255));
    }
    return out;
}

uint8_t clampByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Full-range YCbCr to RGB with the coefficients of ITU-R BT.601.
void ybrFullToRgb(PixelBytes& data) {
    for (size_t i = 0; i + 2 < data.size(); i += 3) {
        // Neutral chroma maps to grey: Y 100, Cb 128 and Cr 128 give 100, 100, 100.
        const double y = data[i], cb = data[i + 1] - 128.0, cr = data[i + 2] - 128.0;
        data[i] = clampByte(y + 1.402 * cr);
        data[i + 1] = clampByte(y - 0.344136 * cb - 0.714136 * cr);
        data[i + 2] = clampByte(y + 1.772 * cb);
    }
}

// Interleaved 3-sample data (any width) become 8-bit RGB.
bool finishColour(DicomImage& image, size_t bytesPerSample, int significantBits) {
    // Narrowing must come first because the YCbCr conversion works on bytes.
    if (bytesPerSample != 1) image.pixels = narrowTo8(image.pixels, bytesPerSample, significantBits);
    if (isYbrFull(image)) ybrFullToRgb(image.pixels);
    image.samplesPerPixel = 3;
    image.bitsAllocated = 8;
    image.isColor = true;
    return true;
}

bool applyPalette(DicomImage& image) {
    std::vector<uint16_t> channels[3];
    uint16_t maxValue = 0;
    for (int c = 0; c < 3; ++c) {
        channels[c] = expandPaletteLut(image.stored.palette[c]);
        if (channels[c].empty()) return false;
        // The largest entry across all three channels sets a single shift for all of them.
        maxValue = std::max(maxValue, *std::max_element(channels[c].begin(), channels[c].end()));
    }
    // 16-bit tables give their high byte, unless every entry fits in 8 bits (written as 8-bit
    // tables with a 16-bit descriptor, as some devices do).
    const int shift = maxValue > 255 ? 8 : 0;
    const size_t pixels = pixelCount(image);
    const bool wide = image.bitsAllocated == 16;
    if (!wide && image.bitsAllocated != 8) return false;
    // The frame must hold one index per pixel at the sample width.
    if (image.pixels.size() < pixels * (wide ? 2 : 1)) return false;
    PixelBytes rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        const int32_t index = wide ? getU16le(image.pixels.data() + 2 * i) : image.pixels[i];
        for (int c = 0; c < 3; ++c) {
            const std::vector<uint16_t>& lut = channels[c];
            const int32_t k =
                std::clamp(index - image.stored.palette[c].firstMapped, 0, int32_t(lut.size()) - 1);
            rgb[3 * i + c] = uint8_t(lut[size_t(k)] >> shift);
        }
    }
    image.pixels = std::move(rgb);
    image.samplesPerPixel = 3;
    image.bitsAllocated = 8;
    image.isColor = true;
    return true;
}

// Sign-extends `bits`-bit samples held in 16-bit little-endian words.
void signExtend16(PixelBytes& data, int bits) {
    // With 12 bits, the mask keeps 0x0FFF and the sign bit is 0x0800, so 0x0FFF becomes 0xFFFF,
    // which reads as -1.
    const uint16_t sign = uint16_t(1u << (bits - 1)), mask = uint16_t((1u << bits) - 1);
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        uint16_t v = getU16le(data.data() + i) & mask;
        if (v & sign) v |= uint16_t(~mask);
        data[i] = uint8_t(v);
        data[i + 1] = uint8_t(v >> 8);
    }
}

void signExtend8(PixelBytes& data, int bits) {
    const uint8_t sign = uint8_t(1u << (bits - 1)), mask = uint8_t((1u << bits) - 1);
    // Bits above the sample are cleared for non-negative values and set for negative ones.
    for (uint8_t& b : data) b = (b & sign) ? uint8_t(b | ~mask) : uint8_t(b & mask);
}

// A decoded greyscale frame in the dataset's sample width (16 bits when the codec needs more).
PixelBytes greyscaleSamples(const DecodedFrame& f, bool wide) {
    // When the frame's width already matches, the data are copied as they are.
    if ((f.bitsAllocated == 16) == wide) return PixelBytes(f.data.begin(), f.data.end());
    PixelBytes out;
    if (wide) {
        out.resize(f.data.size() * 2);
        for (size_t i = 0; i < f.data.size(); ++i) {
            out[2 * i] = f.data[i];
            // Widening to 16 bits extends the byte's top bit only when the frame is signed.
            out[2 * i + 1] = f.isSigned && (f.data[i] & 0x80) ? 0xFF : 0;
        }
    }
    return out;
}

// One bit per pixel, least significant bit first, becomes one byte (0 or 1) per pixel.
PixelBytes unpackBits(const PixelBytes& in, size_t pixels) {
    PixelBytes out(pixels);
    // Pixel i is bit i % 8 of byte i / 8.
    for (size_t i = 0; i < pixels; ++i) out[i] = uint8_t(in[i / 8] >> (i % 8) & 1);
    return out;
}

} // namespace

size_t nativeFrameBytes(const DicomImage& image) {
    const uint16_t bits = image.bitsAllocated;
    // Packed 1-bit data round up to whole bytes, so 100 pixels need 13.
    if (bits == 1 && image.samplesPerPixel == 1) return (pixelCount(image) + 7) / 8;
    if (bits != 8 && bits != 16 && bits != 32) return 0;
    // Pairs round up: 9 pixels make 5 pairs of 4 bytes, which is 20 bytes.
    if (isSubsampled422(image)) return (pixelCount(image) + 1) / 2 * 4; // whole pairs
    return pixelCount(image) * image.samplesPerPixel * (bits / 8);
}

bool convertNativeFrame(DicomImage& image) {
    const size_t bytes = nativeFrameBytes(image);
    if (bytes == 0 || image.pixels.size() < bytes) return false;
    // Bytes past one frame are dropped.
    image.pixels.resize(bytes);
    const size_t bytesPerSample = std::max(image.bitsAllocated / 8u, 1u);
    // Big-endian data are swapped before any reshaping, because the later steps assume little
    // endian. 8-bit data are swapped in 2-byte units when their value was read as OW.
    if (image.stored.bigEndian && (bytesPerSample > 1 || image.stored.pixelDataIsOw))
        swapBytes(image.pixels, std::max<size_t>(bytesPerSample, 2));
    if (image.samplesPerPixel == 3) {
        if (isSubsampled422(image))
            image.pixels = expand422(image.pixels, image);
        else if (image.stored.planarConfiguration == 1)
            image.pixels = interleavePlanes(image.pixels, pixelCount(image), bytesPerSample);
        // Colour is narrowed using bits stored as the significant width.
        return finishColour(image, bytesPerSample, image.bitsStored);
    }
    if (image.samplesPerPixel != 1) return false;
    if (image.bitsAllocated == 1) {
        // Each pixel becomes a byte holding 0 or 1.
        image.pixels = unpackBits(image.pixels, pixelCount(image));
        image.bitsAllocated = 8;
        return true;
    }
    if (image.stored.photometric == kPalette) return applyPalette(image);
    return image.bitsAllocated != 32; // the record holds greyscale in 8 or 16 bits only
}

bool storeDecodedFrame(DecodedFrame&& frame, DicomImage& image) {
    if (frame.samples != 1 && frame.samples != 3) return false;
    // The data must cover every sample at the frame's sample width.
    if (frame.data.size() < frame.sampleCount() * frame.bytesPerSample()) return false;
    image.rows = frame.height;
    image.columns = frame.width;
    if (frame.samples == 3) {
        image.pixels.assign(frame.data.begin(), frame.data.end());
        const int significant =
            std::min<int>(frame.precision, image.bitsStored ? image.bitsStored : frame.precision);
        return finishColour(image, frame.bytesPerSample(), significant);
    }
    if (frame.bitsAllocated == 32) return false;
    // The record stays 8-bit only when it was 8-bit and the codec's precision fits in 8 bits.
    const bool wide = image.bitsAllocated != 8 || frame.precision > 8;
    image.pixels = greyscaleSamples(frame, wide);
    image.bitsAllocated = wide ? 16 : 8;
    image.samplesPerPixel = 1;
    image.isColor = false;
    const int target = wide ? 16 : 8;
    // Sign extension is needed when the dataset says the pixels are signed but the codec returned
    // unsigned samples narrower than the target width.
    if (image.pixelSigned && !frame.isSigned && frame.precision < target) {
        if (wide)
            signExtend16(image.pixels, frame.precision);
        else
            signExtend8(image.pixels, frame.precision);
    }
    if (image.stored.photometric == kPalette) return applyPalette(image);
    return true;
}

} // namespace vel
