// Attribute values taken into the record: number formats, multi-valued texts, raw byte strings.

#include "dicom_builder.h"

#include "dicom/attribute_values.h"
#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace dicomtest;

namespace {

// A 2×2 image with one extra element just before the pixel data.
vel::DicomImage readWith(uint16_t group, uint16_t element, const char* vr, const std::string& value) {
    // Header for a 2×2 8-bit image, then the element under test, then four pixel bytes. Parsing
    // must succeed so that the returned record holds the value.
    DatasetBuilder b;
    b.imageHeader(2, 2, 8).text(group, element, vr, value).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    EXPECT_TRUE(vel::parseDicom(b.bytes(), image));
    return image;
}

} // namespace

TEST(AcquisitionTime, AcceptsBothNotations) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Fractions are dropped, and the colon form with a one-digit hour works. Texts too short,
    // unreadable or empty return the fallback passed in (42).
    for (const Case& c : {Case{"101530.250", 101530}, Case{"10:15:30", 101530}, Case{"101530", 101530},
                          Case{" 9:05:01", 90501}, Case{"1015", 42}, Case{"junk", 42}, Case{"", 42}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vel::parseAcquisitionTime(c.text, 42), c.expected);
    }
}

TEST(DecimalValues, ReadLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    // Only the leading number is read, so "40\\400" gives the first value 40. Signs, exponents and
    // a leading dot are accepted, "--3" reads as 0, and an underflowing exponent gives 0.
    for (const Case& c : {Case{"40\\400", 40}, Case{"  -1024 ", -1024}, Case{"+2.5e1", 25}, Case{".5", 0.5},
                          Case{"abc", 0}, Case{"", 0}, Case{"--3", 0}, Case{"1e-400", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vel::parseDecimal(c.text), c.expected);
    }
    EXPECT_TRUE(std::isinf(vel::parseDecimal("1e400")));
}

TEST(DecimalValues, ExtremesStayInIntegerRange) {
    // Truncation goes toward zero: −58.0009 × 1000 = −58000.9 becomes −58000. Values past the
    // 32-bit range clamp to its ends, and NaN becomes 0.
    EXPECT_EQ(vel::truncateToInt32(-58.0009 * 1000), -58000);
    EXPECT_EQ(vel::truncateToInt32(1e30), INT32_MAX);
    EXPECT_EQ(vel::truncateToInt32(-1e30), INT32_MIN);
    EXPECT_EQ(vel::truncateToInt32(NAN), 0);
    EXPECT_EQ(vel::parseInteger("99999999999"), INT32_MAX);
    // parseInteger clamps in the same way and stops at the decimal point.
    EXPECT_EQ(vel::parseInteger(" 12.7"), 12);
}

TEST(RecordAttributes, ConvertTheirValueTexts) {
    struct Case {
        const char* name;
        uint16_t group, element;
        const char* vr;
        std::string value;
        std::function<void(const vel::DicomImage&)> check;
    };
    const Case cases[] = {
        {"acquisition time with fraction", 0x0008, 0x0032, "TM", "101530.250",
         [](auto& i) { EXPECT_EQ(i.acquisitionTime, 101530); }},
        {"axial orientation", 0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0",
         [](auto& i) {
             EXPECT_FLOAT_EQ(i.sliceNormal[0], 0);
             EXPECT_FLOAT_EQ(i.sliceNormal[1], 0);
             EXPECT_FLOAT_EQ(i.sliceNormal[2], 1);
             EXPECT_FLOAT_EQ(i.columnCosineY, 1);
         }},
        {"coronal orientation", 0x0020, 0x0037, "DS", "1\\0\\0\\0\\0\\-1",
         [](auto& i) {
             // Row (1,0,0) crossed with column (0,0,−1) gives (0·(−1) − 0·0, 0·0 − 1·(−1), 0) =
             // (0,1,0). columnCosineY is the column vector's y, here 0.
             EXPECT_FLOAT_EQ(i.sliceNormal[0], 0);
             EXPECT_FLOAT_EQ(i.sliceNormal[1], 1);
             EXPECT_FLOAT_EQ(i.sliceNormal[2], 0);
             EXPECT_FLOAT_EQ(i.columnCosineY, 0);
         }},
        {"short orientation leaves missing numbers 0", 0x0020, 0x0037, "DS", "0\\1",
         [](auto& i) { EXPECT_FLOAT_EQ(i.columnCosineY, 0); }},
        {"image position", 0x0020, 0x0032, "DS", "-110.5\\-78.25\\3",
         [](auto& i) {
             EXPECT_FLOAT_EQ(i.imagePosition[0], -110.5f);
             EXPECT_FLOAT_EQ(i.imagePosition[1], -78.25f);
             EXPECT_FLOAT_EQ(i.imagePosition[2], 3);
         }},
        {"image position without separators keeps y and z", 0x0020, 0x0032, "DS", "5 6 7",
         [](auto& i) {
             // Without backslashes the whole text is one value, so only x is read (5) and y stays
             // 0.
             EXPECT_FLOAT_EQ(i.imagePosition[0], 5);
             EXPECT_FLOAT_EQ(i.imagePosition[1], 0);
         }},
        {"pixel spacing rows then columns", 0x0028, 0x0030, "DS", "0.5\\0.25",
         [](auto& i) {
             // The first value is the spacing between rows, so it goes to Y and the second to X.
             EXPECT_FLOAT_EQ(i.pixelSpacingY, 0.5f);
             EXPECT_FLOAT_EQ(i.pixelSpacingX, 0.25f);
         }},
        {"slice location in thousandths, toward zero", 0x0020, 0x1041, "DS", "-58.0009",
         [](auto& i) { EXPECT_EQ(i.positionKey, -58000); }},
        {"huge slice location is clamped", 0x0020, 0x1041, "DS", "1e300",
         [](auto& i) { EXPECT_EQ(i.positionKey, INT32_MAX); }},
        {"monochrome1", 0x0028, 0x0004, "CS", "MONOCHROME1", [](auto& i) { EXPECT_TRUE(i.monochrome1); }},
        {"series description capped at 256 bytes", 0x0008, 0x103E, "LO", std::string(300, 'd'),
         [](auto& i) { EXPECT_EQ(i.seriesDescription, std::string(256, 'd')); }},
        {"raw bytes keep their padding", 0x0020, 0x000E, "UI", "1.2.3",
         [](auto& i) { EXPECT_EQ(i.seriesUid, std::string("1.2.3\0", 6)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case parses its own one-element dataset, so cases cannot affect each other.
        c.check(readWith(c.group, c.element, c.vr, c.value));
    }
}

TEST(RecordAttributes, NonAsciiNameIsListedAsBytesAndKeptRaw) {
    // The name is 11 bytes long.
    const std::string name = "\xc8\xe2\xe0\xed\xee\xe2^\xc8\xe2\xe0\xed"; // windows-1251
    const vel::DicomImage image = readWith(0x0010, 0x0010, "PN", name);
    // The record keeps the bytes as given, plus one padding space, making 12 bytes. That is the
    // count shown in the tag list's text below.
    EXPECT_EQ(image.patientName, name + " ");
    const auto entry = std::find_if(image.tags.begin(), image.tags.end(), [](const vel::TagEntry& t) {
        return t.group == 0x0010 && t.element == 0x0010;
    });
    ASSERT_NE(entry, image.tags.end());
    EXPECT_STREQ(entry->text, "< 12 bytes >");
}

TEST(RecordAttributes, ShortBinaryRowsReadAsZero) {
    DatasetBuilder b;
    // Rows is a US element, whose value takes two bytes. With only one byte given, parsing fails
    // and rows is left at 0.
    b.imageHeader(2, 2, 8).element(0x0028, 0x0010, "US", "\x02").pixels({1, 2, 3, 4});
    vel::DicomImage image;
    EXPECT_FALSE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.rows, 0u);
}
