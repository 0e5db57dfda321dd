// Colour models, planar configuration, wide colour samples and palette colour become RGBA.

#include "dicom/dicom_builder.h"

#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using dicomtest::Bytes;
using dicomtest::DatasetBuilder;

std::string words(const std::vector<uint16_t>& v) {
    // Packs 16-bit values into bytes with samples16, used both for US element values and for OW
    // tables.
    const Bytes b = dicomtest::samples16(v);
    return std::string(b.begin(), b.end());
}

// The RGB of each pixel of a parsed colour image.
std::vector<std::array<int, 3>> rgbOf(const vel::DicomImage& image) {
    std::vector<std::array<int, 3>> out;
    // Steps four bytes per pixel, and every alpha byte must be 255.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        EXPECT_EQ(image.pixels[i + 3], 255);
        out.push_back({image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
    }
    return out;
}

void expectNear(const std::vector<std::array<int, 3>>& got, const std::vector<std::array<int, 3>>& want) {
    // A tolerance of one level allows for rounding in the YCbCr conversion.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[i][c] - want[i][c]), 1) << "pixel " << i << " channel " << c;
}

TEST(ColourModels, NativeLayoutsBecomeRgba) {
    struct Case {
        const char* name;
        std::string photometric;
        uint16_t bits, planar, columns;
        Bytes pixels;
        std::vector<std::array<int, 3>> expected;
    };
    // For (Y, Cb, Cr) = (76, 85, 255), R = Y + 1.402·(Cr − 128) = 76 + 178 = 254. For the 4:2:2
    // case the second pixel has Y = 150, so R = 328 clamps to 255, and G = 150 + 0.344·43 −
    // 0.714·127 ≈ 74.
    const Case cases[] = {
        {"YBR_FULL grey and red",
         "YBR_FULL",
         8,
         0,
         2,
         {128, 128, 128, 76, 85, 255},
         {{128, 128, 128}, {254, 0, 0}}},
        {"YBR_FULL_422 shares chroma between two pixels",
         "YBR_FULL_422",
         8,
         0,
         2,
         {76, 150, 85, 255},
         {{254, 0, 0}, {255, 74, 74}}},
        {"planar configuration 1", "RGB", 8, 1, 2, {1, 2, 3, 4, 5, 6}, {{1, 3, 5}, {2, 4, 6}}},
        {"16-bit RGB keeps the high byte",
         "RGB",
         16,
         0,
         1,
         dicomtest::samples16({0xFF00, 0x1234, 0x00FF}),
         {{0xFF, 0x12, 0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatasetBuilder b;
        // The planar configuration comes first, and the header then declares three samples per
        // pixel.
        b.us(0x0028, 0x0006, c.planar).imageHeader(1, c.columns, c.bits, c.photometric, 3).pixels(c.pixels);
        vel::DicomImage image;
        ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
        EXPECT_TRUE(image.isColor);
        // Whatever the input layout, the result is four 8-bit samples per pixel.
        EXPECT_EQ(image.samplesPerPixel, 4);
        EXPECT_EQ(image.bitsAllocated, 8);
        expectNear(rgbOf(image), c.expected);
    }
}

// A palette image of four 8-bit indices with the given red table (green and blue tables equal
// it, shifted by 1 and 2 entries so that the channels differ).
struct Palette {
    std::string descriptor; // three US values
    std::string red, green, blue;
    bool segmented = false;
};

vel::DicomImage parsePalette(const Palette& p, const Bytes& indices, uint16_t bits = 8) {
    DatasetBuilder b;
    b.us(0x0028, 0x0002, 1).text(0x0028, 0x0004, "CS", "PALETTE COLOR");
    // Columns = index bytes / bytes per index. For example, the two 16-bit indices in four bytes
    // make 2 columns.
    b.us(0x0028, 0x0010, 1).us(0x0028, 0x0011, uint16_t(indices.size() / (bits / 8)));
    b.us(0x0028, 0x0100, bits).us(0x0028, 0x0101, bits).us(0x0028, 0x0102, uint16_t(bits - 1));
    // All three channels share one descriptor: entry count, first mapped index, and bits per
    // entry.
    for (uint16_t e : {0x1101, 0x1102, 0x1103}) b.element(0x0028, e, "US", p.descriptor);
    const uint16_t data = p.segmented ? 0x1221 : 0x1201;
    b.element(0x0028, data, "OW", p.red).element(0x0028, uint16_t(data + 1), "OW", p.green);
    b.element(0x0028, uint16_t(data + 2), "OW", p.blue).pixels(indices);
    vel::DicomImage image;
    EXPECT_TRUE(vel::parseDicom(b.bytes(), image));
    return image;
}

TEST(PaletteColour, IndicesAreLookedUp) {
    struct Case {
        const char* name;
        Palette palette;
        Bytes indices;
        uint16_t bits;
        std::vector<std::array<int, 3>> expected;
    };
    // In the clamping case the first mapped index is 10. Indices 0 and 10 both read entry 0, 13
    // reads entry 3 (0xFF00), and 200 clamps to the last entry. A descriptor entry count of 0
    // stands for a 65536-entry table.
    const std::string lut16 = words({0x0000, 0x1100, 0x2200, 0xFF00});
    // Segmented red is a 1-entry discrete run of 0, then a linear ramp of 4 steps up to 0xFF00:
    // 0x3FC0, 0x7F80, 0xBF40, 0xFF00, whose high bytes are 3F, 7F, BF, FF. Blue is a discrete
    // 0xFF00 run of 2, then a ramp down through 0xAA00 and 0x5500 to 0.
    const Case cases[] = {
        {"16-bit entries keep their high byte",
         {words({4, 0, 16}), lut16, words({0x0100, 0x0200, 0x0300, 0x0400}), lut16},
         {0, 1, 2, 3},
         8,
         {{0, 1, 0}, {0x11, 2, 0x11}, {0x22, 3, 0x22}, {0xFF, 4, 0xFF}}},
        {"indices outside the table clamp to its ends",
         {words({4, 10, 16}), lut16, lut16, lut16},
         {0, 10, 13, 200},
         8,
         {{0, 0, 0}, {0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}}},
        {"8-bit entries, one per byte",
         {words({4, 0, 8}), "\x01\x02\x03\x04", "\x05\x06\x07\x08", "\x09\x0A\x0B\x0C"},
         {0, 1, 2, 3},
         8,
         {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}, {4, 8, 12}}},
        {"16-bit indices into a 65536-entry table",
         {words({0, 0, 16}), words(std::vector<uint16_t>(65536, 0x4000)),
          words(std::vector<uint16_t>(65536, 0x8000)), words(std::vector<uint16_t>(65536, 0xC000))},
         dicomtest::samples16({0, 65535}),
         16,
         {{0x40, 0x80, 0xC0}, {0x40, 0x80, 0xC0}}},
        {"segmented: a discrete run then a linear ramp",
         {words({5, 0, 16}), words({0, 1, 0x0000, 1, 4, 0xFF00}), words({0, 5, 1, 2, 3, 4, 5}),
          words({0, 2, 0xFF00, 0xFF00, 1, 3, 0x0000}), true},
         {0, 1, 2, 3, 4},
         8,
         {{0x00, 0, 0xFF}, {0x3F, 0, 0xFF}, {0x7F, 0, 0xAA}, {0xBF, 0, 0x55}, {0xFF, 0, 0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vel::DicomImage image = parsePalette(c.palette, c.indices, c.bits);
        EXPECT_TRUE(image.isColor);
        expectNear(rgbOf(image), c.expected);
    }
}

TEST(PaletteColour, MalformedTablesAreRefused) {
    const std::string lut = words({1, 2, 3, 4});
    struct Case {
        const char* name;
        Palette palette;
    };
    // The cases are: 8 entries declared but 4 given, 12-bit entries, segment type 7, and an
    // indirect segment (type 2) whose offset points forward.
    const Case cases[] = {
        {"table shorter than its descriptor", {words({8, 0, 16}), lut, lut, lut}},
        {"descriptor of 12 bits", {words({4, 0, 12}), lut, lut, lut}},
        {"segment of unknown type", {words({4, 0, 16}), words({7, 1, 0}), lut, lut, true}},
        {"indirect segment pointing forward", {words({4, 0, 16}), words({2, 1, 16, 0}), lut, lut, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dataset is built inline rather than through parsePalette, which expects parsing to
        // succeed.
        DatasetBuilder b;
        b.us(0x0028, 0x0002, 1).text(0x0028, 0x0004, "CS", "PALETTE COLOR");
        b.us(0x0028, 0x0010, 1).us(0x0028, 0x0011, 2).us(0x0028, 0x0100, 8).us(0x0028, 0x0101, 8);
        for (uint16_t e : {0x1101, 0x1102, 0x1103}) b.element(0x0028, e, "US", c.palette.descriptor);
        const uint16_t data = c.palette.segmented ? 0x1221 : 0x1201;
        b.element(0x0028, data, "OW", c.palette.red)
            .element(0x0028, uint16_t(data + 1), "OW", c.palette.green);
        b.element(0x0028, uint16_t(data + 2), "OW", c.palette.blue).pixels({0, 1});
        vel::DicomImage image;
        EXPECT_FALSE(vel::parseDicom(b.bytes(), image));
    }
}

} // namespace

namespace {

TEST(BitPackedImages, OneBitSamplesBecomeBytes) {
    DatasetBuilder b;
    b.us(0x0028, 0x0002, 1)
        .text(0x0028, 0x0004, "CS", "MONOCHROME2")
        .us(0x0028, 0x0010, 2)
        .us(0x0028, 0x0011, 5);
    // A 2×5 image needs 10 one-bit samples, so two bytes are enough.
    b.us(0x0028, 0x0100, 1).us(0x0028, 0x0101, 1).us(0x0028, 0x0102, 0).pixels({0b10100101, 0b00000011});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.bitsAllocated, 8);
    // Bits are taken least significant first: 0b10100101 gives 1,0,1,0,0,1,0,1, and 0b11 supplies
    // the last two 1s.
    EXPECT_EQ(image.pixels, (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}));
}

} // namespace
