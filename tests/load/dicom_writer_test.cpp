/*
 * Tests the slice writer in four ways: the encoded bytes are checked by searching for element
 * headers, written files are read back through the reader, they are checked by the external
 * dciodvfy validator, and failing writes must leave nothing behind. Slice builds one input with a
 * predictable pixel pattern and predictable UIDs.
 */
#include "load_fixtures.h"

#include "dicom/dicom_reader.h"
#include "dicom/dicom_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace loadtest;

namespace {

// Keeps its own pixel buffer next to the slice description that is handed to the writer.
struct Slice {
    std::vector<uint16_t> pixels;
    vel::DicomSlice s;
    Slice(int32_t w, int32_t h, int32_t index, float dz, std::string date = "20210304")
        : pixels(size_t(w) * h) {
        // Pixel i holds (i * 37) % 4096, so byte offsets can be checked: pixel 3 is 111 and pixel
        // 7 is 259.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t((i * 37) % 4096);
        s.width = w;
        s.height = h;
        s.pixels = pixels;
        s.sliceIndex = index;
        s.spacingX = 0.3f;
        s.spacingY = 0.4f;
        s.spacingZ = dz;
        s.patientName = "DOE^JANE";
        s.windowWidth = 4000;
        s.windowLevel = 2000;
        s.studyUid = "1.2.826.0.1.3680043.8.498.7.0";
        s.seriesUid = "1.2.826.0.1.3680043.8.498.7.1";
        s.frameOfReferenceUid = "1.2.826.0.1.3680043.8.498.7.2";
        // Only the SOP instance UID changes with the index, so slices from one Slice call share
        // study, series and frame UIDs.
        s.sopInstanceUid = "1.2.826.0.1.3680043.8.498.7." + std::to_string(index + 10);
        s.studyDate = std::move(date);
    }
};

// The value bytes of the first element with this tag, found by its explicit-VR header.
std::string valueOf(const std::vector<uint8_t>& file, uint16_t group, uint16_t element) {
    // Tags are stored little-endian, group first; for example, 0020,0013 is searched for as 20 00
    // 13 00.
    const std::array<uint8_t, 4> tag = {uint8_t(group), uint8_t(group >> 8), uint8_t(element),
                                        uint8_t(element >> 8)};
    // The scan starts after the 128-byte preamble and the "DICM" magic and takes the first byte
    // match. It reads the 16-bit length at offset 6, which is the length field of the short
    // explicit-VR form.
    for (size_t at = 132; at + 8 <= file.size(); ++at)
        if (std::equal(tag.begin(), tag.end(), file.begin() + long(at))) {
            const size_t length = file[at + 6] | file[at + 7] << 8;
            return std::string(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length));
        }
    // A value no element can have, so a missing tag fails the comparison with readable output.
    return "<absent>";
}

} // namespace

TEST(DicomWriter, EncodesTheFixedLayout) {
    const Slice s512(512, 512, 0, 1.0f);
    const std::vector<uint8_t> big = vel::encodeDicomSlice(s512.s);
    ASSERT_GT(big.size(), 524288u + 132);
    // A 512 by 512 slice of 16-bit pixels is 524288 bytes. The test expects that data to end the
    // file, with its 32-bit length in the four bytes before it.
    const size_t pixelStart = big.size() - 524288;
    EXPECT_EQ(big[pixelStart - 4] | big[pixelStart - 3] << 8 | big[pixelStart - 2] << 16 |
                  big[pixelStart - 1] << 24,
              524288);
    EXPECT_EQ(big[pixelStart + 2 * 3] | big[pixelStart + 2 * 3 + 1] << 8, 3 * 37);
    EXPECT_EQ(std::string(big.begin() + 128, big.begin() + 132), "DICM");

    const std::vector<uint8_t> first = vel::encodeDicomSlice(Slice(4, 3, 0, 0.25f).s);
    const std::vector<uint8_t> tenth = vel::encodeDicomSlice(Slice(4, 3, 9, 0.25f).s);
    const std::vector<uint8_t> undated = vel::encodeDicomSlice(Slice(4, 3, 0, 0.25f, "").s);
    struct Case {
        const char* name;
        const std::vector<uint8_t>& file;
        uint16_t group, element;
        std::string value;
    };
    // Each value is padded to even length. Instance number is index + 1, giving "1 " and "10".
    // Position z is index * dz, so 9 * 0.25 = 2.2500. An empty date is written as 19000101, and
    // pixel spacing lists spacingY 0.4 before spacingX 0.3.
    const Case cases[] = {
        {"slice 0 instance", first, 0x0020, 0x0013, "1 "},
        {"slice 0 position", first, 0x0020, 0x0032, "0.0000\\0.0000\\0.0000"},
        {"slice 9 instance", tenth, 0x0020, 0x0013, "10"},
        {"slice 9 position", tenth, 0x0020, 0x0032, "0.0000\\0.0000\\2.2500"},
        {"slice 9 location", tenth, 0x0020, 0x1041, "2.2500"},
        {"empty date", undated, 0x0008, 0x0020, "19000101"},
        {"transfer syntax NUL-padded", first, 0x0002, 0x0010, std::string("1.2.840.10008.1.2.1") + '\0'},
        {"description space-padded", first, 0x0008, 0x103E, "INVFile "},
        {"pixel spacing rows first", first, 0x0028, 0x0030, "0.4000\\0.3000 "},
        {"window level", first, 0x0028, 0x1050, "2000.0"},
        {"intercept", first, 0x0028, 0x1052, "-1000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valueOf(c.file, c.group, c.element), c.value);
    }
}

// Round trip for a 6 by 5 slice at index 9: 30 pixels take 60 bytes. A z of 2.25 comes back as
// positionKey 2250, and pixel 7 reads as 259 in little-endian order.
TEST(DicomWriter, FilesReadBackThroughTheReader) {
    TempDir dir;
    const Slice s(6, 5, 9, 0.25f);
    ASSERT_TRUE(vel::writeDicomSlice(dir / "slice.dcm", s.s));
    vel::DicomImage image;
    ASSERT_TRUE(vel::readDicomFile(dir / "slice.dcm", image));
    EXPECT_EQ(image.rows, 5u);
    EXPECT_EQ(image.columns, 6u);
    EXPECT_EQ(image.bitsAllocated, 16);
    EXPECT_FLOAT_EQ(image.rescaleIntercept, -1000.0f);
    EXPECT_EQ(image.positionKey, 2250);
    EXPECT_EQ(image.instanceNumber, 10);
    // Only a prefix of the series UID is compared, so any trailing characters the reader keeps are
    // tolerated.
    EXPECT_EQ(image.seriesUid.substr(0, s.s.seriesUid.size()), s.s.seriesUid);
    ASSERT_EQ(image.pixels.size(), 60u);
    EXPECT_EQ(image.pixels[2 * 7] | image.pixels[2 * 7 + 1] << 8, 7 * 37);
}

// The exit status of dciodvfy is ignored. Its combined output must name the CTImage IOD and
// contain no "Error". The second file has odd dimensions and an empty date.
TEST(DicomWriter, FilesPassTheValidator) {
    TempDir dir;
    ASSERT_TRUE(vel::writeDicomSlice(dir / "a.dcm", Slice(64, 48, 3, 0.5f).s));
    ASSERT_TRUE(vel::writeDicomSlice(dir / "b.dcm", Slice(7, 5, 0, 0.2f, "").s));
    for (const char* name : {"a.dcm", "b.dcm"}) {
        SCOPED_TRACE(name);
        const fs::path report = dir / (std::string(name) + ".txt");
        run("dciodvfy " + shellQuote((dir / name).string()) + " > " + shellQuote(report.string()) + " 2>&1");
        const std::string text = readText(report);
        EXPECT_NE(text.find("CTImage"), std::string::npos) << text;
        EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    }
}

// Two writes must fail: one because the parent folder is missing, one because a height of 5 does
// not match the 16-pixel buffer. The folder staying empty shows that no partial file is left.
TEST(DicomWriter, FailsWithoutLeavingAFile) {
    TempDir dir;
    const Slice s(4, 4, 0, 1.0f);
    EXPECT_FALSE(vel::writeDicomSlice(dir / "missing" / "x.dcm", s.s));
    Slice mismatched(4, 4, 0, 1.0f);
    mismatched.s.height = 5;
    EXPECT_FALSE(vel::writeDicomSlice(dir / "y.dcm", mismatched.s));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
