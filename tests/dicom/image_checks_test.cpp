// What happens after the walk: colour expansion, the size check and the automatic window.

#include "dicom_builder.h"

#include "dicom/dicom_frames.h"
#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace dicomtest;

// A 512×512 16-bit frame needs 512·512·2 = 524288 bytes. One byte fewer is rejected, and more is
// accepted.
TEST(SizeCheck, NeedsOneWholeFrame) {
    struct Case {
        const char* name;
        size_t bytes;
        bool readable;
    };
    for (const Case& c : {Case{"one byte short", 524287, false}, Case{"exact", 524288, true},
                          Case{"longer (multi-frame)", 524290, true}}) {
        SCOPED_TRACE(c.name);
        vel::DicomImage image;
        EXPECT_EQ(vel::parseDicom(greyImage(512, 512, Bytes(c.bytes, 0)), image), c.readable);
    }
}

TEST(ColourImages, EightBitRgbBecomesRgba) {
    DatasetBuilder b;
    // One row of two RGB pixels, with three samples each.
    b.imageHeader(1, 2, 8, "RGB", 3).pixels({10, 20, 30, 40, 50, 60});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_TRUE(image.isColor);
    EXPECT_EQ(image.samplesPerPixel, 4);
    // Each pixel gains an alpha byte of 255, and samplesPerPixel becomes 4.
    EXPECT_EQ(image.pixels, (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
    EXPECT_FLOAT_EQ(image.windowWidth, 0); // no automatic window for colour
}

TEST(ColourImages, OtherRgbLayoutsAreRejected) {
    struct Case {
        const char* name;
        uint16_t bits, samples;
        Bytes pixels;
    };
    // RGB with one sample per pixel is refused, even though more pixel bytes are present than a
    // 1×2 8-bit frame needs.
    const Case cases[] = {
        {"RGB with one sample", 8, 1, Bytes(8, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatasetBuilder b;
        b.imageHeader(1, 2, c.bits, "RGB", c.samples).pixels(c.pixels);
        vel::DicomImage image;
        EXPECT_FALSE(vel::parseDicom(b.bytes(), image));
    }
}

TEST(AutomaticWindow, SpansTheSampleRange) {
    struct Case {
        const char* name;
        uint16_t bits;
        bool isSigned;
        Bytes pixels;
        const char* intercept;
        float center, width;
    };
    // The expected values follow centre = (min + max) / 2 + intercept and width = max − min, with
    // a width of at least 1. So 0..4095 with -1024 gives 1023.5 and 4095; 0xFFF6 read as signed is
    // -10, so -10..10 gives 0 and 20; and signed 8-bit -128..127 gives -0.5 and 255.
    const Case cases[] = {
        {"12-bit range with intercept", 16, false, samples16({0, 4095, 100, 7}), "-1024", 1023.5f, 4095},
        {"signed 16-bit", 16, true, samples16({0xFFF6, 10, 0, 0}), "0", 0, 20},
        {"flat image has width 1", 16, false, samples16({5, 5, 5, 5}), "0", 5, 1},
        {"8-bit", 8, false, Bytes{0, 255, 3, 4}, "0", 127.5f, 255},
        {"signed 8-bit", 8, true, Bytes{0x80, 0x7F, 0, 0}, "0", -0.5f, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatasetBuilder b;
        // The trailing us element carries c.isSigned, which decides whether samples are read as
        // two's complement.
        b.text(0x0028, 0x1052, "DS", c.intercept).imageHeader(2, 2, c.bits).us(0x0028, 0x0103, c.isSigned);
        b.pixels(c.pixels);
        vel::DicomImage image;
        ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
        EXPECT_FLOAT_EQ(image.windowCenter, c.center);
        EXPECT_FLOAT_EQ(image.windowWidth, c.width);
    }
}

TEST(AutomaticWindow, FileWindowIsKept) {
    DatasetBuilder b;
    // Both window elements hold two values. Only the first of each is kept, and a window present
    // in the file suppresses the automatic one.
    b.text(0x0028, 0x1050, "DS", "40\\400").text(0x0028, 0x1051, "DS", "400\\1500").imageHeader(2, 2, 16);
    b.pixels(samples16({0, 4095, 0, 0}));
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_FLOAT_EQ(image.windowCenter, 40);
    EXPECT_FLOAT_EQ(image.windowWidth, 400);
}

// A file that gives no image says why, in words the load report and veldor-cli info show.
TEST(FailedFrames, SayWhy) {
    // A bare header of 2 columns. Cases then add pixel data or leave it out, and 0 rows triggers
    // the no-rows message.
    const auto header = [](uint16_t rows, uint16_t bits) {
        DatasetBuilder b;
        b.imageHeader(rows, 2, bits);
        return b;
    };
    DatasetBuilder jpeg = header(2, 8);
    // A short fragment that the decoder cannot turn into an image.
    jpeg.encapsulated({Bytes{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3}});
    struct Case {
        const char* name;
        Bytes file;
        std::string why;
    };
    // The size message gives both byte counts, 524287 of 524288. The layout message names bits
    // allocated, samples and the photometric interpretation. The decode message names the transfer
    // syntax UID.
    const Case cases[] = {
        {"no pixel data", header(2, 16).bytes(), "no pixel data"},
        {"no rows", header(0, 16).pixels(Bytes(8, 0)).bytes(), "no rows or columns"},
        {"pixel data cut short", greyImage(512, 512, Bytes(524287, 0)),
         "pixel data shorter than the frame (524287 of 524288 bytes)"},
        {"32-bit greyscale", header(1, 32).pixels(Bytes(8, 0)).bytes(),
         "pixel layout not supported (32 bits allocated, 1 samples, MONOCHROME2)"},
        {"JPEG that does not decode", part10("1.2.840.10008.1.2.4.50", jpeg.bytes()),
         "compressed pixel data do not decode (1.2.840.10008.1.2.4.50)"},
        {"deflate that does not inflate", part10("1.2.840.10008.1.2.1.99", Bytes(64, 0xFF)),
         "deflated data set does not inflate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vel::DicomImage> frames;
        std::string why;
        // When parseDicomFrames returns false, it fills `why` with the reason.
        EXPECT_FALSE(vel::parseDicomFrames(c.file, frames, &why));
        EXPECT_EQ(why, c.why);
    }
}
