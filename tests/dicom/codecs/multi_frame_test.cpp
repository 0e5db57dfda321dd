// A file of N frames gives N images in file order: native and encapsulated pixel data, with and
// without a Basic Offset Table, frames spread over several fragments.

#include "lossless_jpeg_encoder.h"

#include "dicom/dicom_builder.h"

#include "dicom/dicom_frames.h"
#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

namespace {

using dicomtest::Bytes;
using dicomtest::DatasetBuilder;

// These are the RLE Lossless and JPEG Lossless first-order prediction transfer syntax UIDs;
// losslessFrame uses predictor 1 to match the second.
constexpr const char* kRle = "1.2.840.10008.1.2.5";
constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";

// An RLE frame of one 8-bit sample per pixel, all pixels `value`, a literal run per pixel.
Bytes rleFrame(uint8_t value, size_t pixels) {
    // The 64-byte RLE header holds little-endian 32-bit values: segment count 1 at byte 0 and the
    // first segment's offset, 64, at byte 4.
    Bytes f(64, 0);
    f[0] = 1;
    f[4] = 64;
    // Each pixel is a literal run of one byte (header 0, then the value), so a 4-pixel frame is 64
    // + 8 = 72 bytes.
    for (size_t i = 0; i < pixels; ++i) f.insert(f.end(), {0, value});
    return f;
}

Bytes losslessFrame(uint8_t value, uint16_t columns, uint16_t rows) {
    const codectest::LosslessOptions o{8, 1, 0, 1, 0, true};
    return codectest::encodeLossless(std::vector<uint16_t>(size_t(columns) * rows, value), columns, rows, o);
}

// Pixel data items written as given: the offset table first (possibly empty), then the fragments.
Bytes encapsulatedFile(const char* syntax, uint16_t rows, uint16_t columns, int frames, const Bytes& table,
                       const std::vector<Bytes>& fragments) {
    // Pixel data has undefined length (0xFFFFFFFF); the first item holds the offset table bytes,
    // each fragment follows as its own item with a tag and a 32-bit length, and endSequence closes
    // the sequence.
    DatasetBuilder b;
    b.text(0x0028, 0x0008, "IS", std::to_string(frames)).imageHeader(rows, columns, 8);
    b.header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu)
        .u16(0xFFFE)
        .u16(0xE000)
        .u32(uint32_t(table.size()))
        .raw(table);
    for (const Bytes& f : fragments) b.u16(0xFFFE).u16(0xE000).u32(uint32_t(f.size())).raw(f);
    b.endSequence();
    // The first UID has 19 characters and gets a trailing NUL to reach an even length; the JPEG
    // one has 22 and is left as it is.
    return dicomtest::part10(
        std::string(syntax) + (std::string(syntax).size() % 2 ? std::string(1, '\0') : ""), b.bytes());
}

// Each offset is written as 4 little-endian bytes.
Bytes offsets(const std::vector<uint32_t>& values) {
    Bytes out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

std::vector<int> firstPixels(const std::vector<vel::DicomImage>& frames) {
    std::vector<int> out;
    // A frame with no pixels counts as −1, so an empty frame is not mistaken for a missing one.
    for (const vel::DicomImage& f : frames) out.push_back(f.pixels.empty() ? -1 : f.pixels[0]);
    return out;
}

TEST(MultiFrame, NativeFramesComeInFileOrder) {
    DatasetBuilder b;
    // Three 2×2 8-bit frames, each filled with its own index.
    b.text(0x0028, 0x0008, "IS", "3").imageHeader(2, 2, 8).pixels({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    std::vector<vel::DicomImage> frames;
    ASSERT_TRUE(vel::parseDicomFrames(b.bytes(), frames));
    EXPECT_EQ(firstPixels(frames), (std::vector<int>{1, 2, 3}));
    for (const vel::DicomImage& f : frames) EXPECT_EQ(f.pixels.size(), 4u);

    vel::DicomImage single;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), single));
    EXPECT_EQ(single.pixels, frames[0].pixels);
}

TEST(MultiFrame, DeclaredFramesBeyondTheDataAreNotInvented) {
    DatasetBuilder b;
    // Five frames are declared but only 10 bytes follow: two whole 4-byte frames and half of a
    // third, and only the two whole frames are expected.
    b.text(0x0028, 0x0008, "IS", "5").imageHeader(2, 2, 8).pixels({1, 1, 1, 1, 2, 2, 2, 2, 3, 3});
    std::vector<vel::DicomImage> frames;
    ASSERT_TRUE(vel::parseDicomFrames(b.bytes(), frames));
    EXPECT_EQ(firstPixels(frames), (std::vector<int>{1, 2}));
}

TEST(MultiFrame, EncapsulatedFramesAreFoundWithOrWithoutOffsetTable) {
    const Bytes r1 = rleFrame(10, 4), r2 = rleFrame(20, 4), r3 = rleFrame(30, 4);
    const Bytes j1 = losslessFrame(10, 2, 2), j2 = losslessFrame(20, 2, 2), j3 = losslessFrame(30, 2, 2);
    // j2 is split after byte 10, so its second fragment does not begin with the FF D8 that every
    // encodeLossless stream starts with.
    const Bytes j2a(j2.begin(), j2.begin() + 10), j2b(j2.begin() + 10, j2.end());
    // Each item header is 8 bytes (tag and length), and offsets count from the first fragment
    // item, so the second RLE frame starts at 8 + 72 = 80.
    const uint32_t item = 8;
    struct Case {
        const char* name;
        Bytes file;
    };
    // In the last case, offsets 5 and 9 fall inside the first item rather than at 80 and 160.
    const Case cases[] = {
        {"one fragment per frame, empty table", encapsulatedFile(kRle, 2, 2, 3, {}, {r1, r2, r3})},
        {"offset table", encapsulatedFile(kRle, 2, 2, 3,
                                          offsets({0, uint32_t(item + r1.size()),
                                                   uint32_t(2 * item + r1.size() + r2.size())}),
                                          {r1, r2, r3})},
        {"offset table with a frame in two fragments",
         encapsulatedFile(kJpegLossless, 2, 2, 3,
                          offsets({0, uint32_t(item + j1.size()),
                                   uint32_t(3 * item + j1.size() + j2a.size() + j2b.size())}),
                          {j1, j2a, j2b, j3})},
        {"no table, a frame in two fragments found by its start marker",
         encapsulatedFile(kJpegLossless, 2, 2, 3, {}, {j1, j2a, j2b, j3})},
        {"inconsistent table falls back to the fragments",
         encapsulatedFile(kRle, 2, 2, 3, offsets({0, 5, 9}), {r1, r2, r3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vel::DicomImage> frames;
        // Every layout must yield the values 10, 20 and 30 in order, and parseDicom must return
        // the same pixels as the first of them.
        ASSERT_TRUE(vel::parseDicomFrames(c.file, frames));
        EXPECT_EQ(firstPixels(frames), (std::vector<int>{10, 20, 30}));
        vel::DicomImage single;
        ASSERT_TRUE(vel::parseDicom(c.file, single));
        EXPECT_EQ(single.pixels, frames[0].pixels);
    }
}

TEST(MultiFrame, AnUndecodableFrameIsLeftOut) {
    // Seventy zero bytes give a header declaring zero segments.
    const Bytes broken(70, 0);
    std::vector<vel::DicomImage> frames;
    ASSERT_TRUE(vel::parseDicomFrames(
        encapsulatedFile(kRle, 2, 2, 3, {}, {rleFrame(10, 4), broken, rleFrame(30, 4)}), frames));
    // The bad middle fragment drops only its own frame, and parsing still succeeds.
    EXPECT_EQ(firstPixels(frames), (std::vector<int>{10, 30}));
}

} // namespace
