// Sequences in both encodings and lengths, the geometry enhanced multi-frame objects keep in their
// functional groups, and geometry numbers that are not finite.

#include "dicom_builder.h"

#include "dicom/dicom_frames.h"
#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace dicomtest;

namespace {

// One item of defined length holding `content`.
Bytes definedItem(const Bytes& content) {
    DatasetBuilder b;
    // The item length counts only the content, not the 8-byte item tag and length.
    b.u16(0xFFFE).u16(0xE000).u32(uint32_t(content.size())).raw(content);
    return b.bytes();
}

// A sequence of the given items: defined length when asked, else undefined with delimiters.
void sequence(DatasetBuilder& b, uint16_t group, uint16_t element, const std::vector<Bytes>& items,
              bool definedLength) {
    Bytes body;
    for (const Bytes& content : items) {
        if (definedLength) {
            const Bytes item = definedItem(content);
            body.insert(body.end(), item.begin(), item.end());
        } else {
            DatasetBuilder i;
            i.beginItem().raw(content).endItem();
            body.insert(body.end(), i.bytes().begin(), i.bytes().end());
        }
    }
    // A defined length needs the whole body first, since the SQ header carries its byte count; an
    // undefined length wraps the same items in delimiters instead.
    if (definedLength) {
        b.header(group, element, "SQ", uint32_t(body.size())).raw(body);
    } else {
        b.beginSequence(group, element).raw(body).endSequence();
    }
}

// A functional group: a sequence of one item with the given elements.
Bytes group(bool explicitVr, bool definedLength, uint16_t g, uint16_t e,
            const std::vector<std::pair<uint32_t, std::string>>& values) {
    DatasetBuilder item(explicitVr);
    // Each tag packs the group in the high 16 bits and the element in the low 16 bits, so
    // 0x00280030 splits into 0x0028 and 0x0030. Every value is written as DS.
    for (const auto& [tag, text] : values) item.text(uint16_t(tag >> 16), uint16_t(tag), "DS", text);
    DatasetBuilder b(explicitVr);
    sequence(b, g, e, {item.bytes()}, definedLength);
    return b.bytes();
}

// An enhanced three-frame 2×2 8-bit image: spacing, thickness, orientation, rescale and window in
// the Shared group, each frame's position in its own Per-Frame item; `topLevel` adds top-level
// values that must win.
Bytes enhancedImage(bool explicitVr, bool definedLength, bool topLevel) {
    // All four shared groups go, concatenated, into the single item of the Shared sequence.
    const Bytes shared = [&] {
        Bytes s =
            group(explicitVr, definedLength, 0x0028, 0x9110, {{0x00280030, "0.5\\0.25"}, {0x00180050, "3"}});
        // Row cosines (1,0,0) and column cosines (0,0,-1) give a normal of row × column = (0,1,0),
        // which the test reads back as sliceNormal[1] = 1.
        const Bytes o = group(explicitVr, definedLength, 0x0020, 0x9116, {{0x00200037, "1\\0\\0\\0\\0\\-1"}});
        const Bytes r =
            group(explicitVr, definedLength, 0x0028, 0x9145, {{0x00281052, "-1024"}, {0x00281053, "2"}});
        const Bytes w =
            group(explicitVr, definedLength, 0x0028, 0x9132, {{0x00281050, "40\\50"}, {0x00281051, "400"}});
        for (const Bytes* part : {&o, &r, &w}) s.insert(s.end(), part->begin(), part->end());
        return s;
    }();
    std::vector<Bytes> perFrame;
    // Frame f's position is (1, 2, 10f), so frame 2 sits at z = 20.
    for (int f = 0; f < 3; ++f)
        perFrame.push_back(group(explicitVr, definedLength, 0x0020, 0x9113,
                                 {{0x00200032, "1\\2\\" + std::to_string(10 * f)}}));
    DatasetBuilder b(explicitVr);
    // Only spacing and window centre are given at the top level. There is no top-level width, so
    // the shared width still shows through.
    if (topLevel) b.text(0x0028, 0x0030, "DS", "0.7\\0.7").text(0x0028, 0x1050, "DS", "7");
    b.text(0x0028, 0x0008, "IS", "3");
    sequence(b, 0x5200, 0x9229, {shared}, definedLength);
    sequence(b, 0x5200, 0x9230, perFrame, definedLength);
    // Twelve bytes make three 2×2 8-bit frames, so frame f starts with byte 1 + 4f.
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    return b.bytes();
}

} // namespace

TEST(SequenceWalk, ImplicitAndExplicitSequencesOfBothLengthsLeaveTheImageIntact) {
    for (bool explicitVr : {true, false})
        for (bool definedLength : {true, false}) {
            SCOPED_TRACE(std::string(explicitVr ? "explicit" : "implicit") +
                         (definedLength ? ", defined" : ", undefined"));
            DatasetBuilder item(explicitVr);
            // The items carry 64 rows and a different series UID. The expected 2×2 image and the
            // UID 1.2.3 show that none of the item content leaks out of the sequence.
            item.us(0x0028, 0x0010, 64).us(0x0028, 0x0011, 64).text(0x0020, 0x000E, "UI", "9.9");
            DatasetBuilder b(explicitVr);
            b.text(0x0020, 0x000E, "UI", "1.2.3");
            sequence(b, 0x0008, 0x1115, {item.bytes(), item.bytes()}, definedLength);
            b.text(0x0020, 0x0013, "IS", "4").imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
            vel::DicomImage image;
            ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
            EXPECT_EQ(image.rows, 2u);
            EXPECT_EQ(image.columns, 2u);
            // text pads the odd-length UID 1.2.3 with a NUL to six bytes, and the record keeps
            // that padding.
            EXPECT_EQ(image.seriesUid, std::string("1.2.3\0", 6));
            EXPECT_EQ(image.instanceNumber, 4);
            EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4}));
        }
}

TEST(SequenceWalk, MalformedContentOfADefinedLengthSequenceLosesOnlyTheSequence) {
    DatasetBuilder b;
    // Six bytes that are not an item: the walk still skips the declared length and reads the image
    // after it.
    b.header(0x0008, 0x1115, "SQ", 6).raw({1, 2, 3, 4, 5, 6});
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4}));
}

TEST(SequenceWalk, UndefinedLengthUnIsAnImplicitVrSequence) {
    DatasetBuilder item(false);
    item.us(0x0028, 0x0010, 64).text(0x0008, 0x0100, "SH", "X");
    DatasetBuilder b;
    // An explicit-VR UN element with undefined length whose item holds implicit-VR content. It is
    // walked as a sequence, and the rows inside it stay out of the record.
    b.header(0x0009, 0x1010, "UN", 0xFFFFFFFFu).beginItem().raw(item.bytes()).endItem().endSequence();
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.rows, 2u);
}

TEST(SequenceWalk, EncapsulatedIconInsideAnItemIsSteppedOver) {
    DatasetBuilder b;
    b.beginSequence(0x0088, 0x0200).beginItem().imageHeader(1, 2, 8);
    // The icon's pixel data are encapsulated: an empty offset-table item, one 2-byte fragment and
    // a sequence delimiter, all inside the item. They must be stepped over rather than taken as
    // the image.
    b.header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).u16(0xFFFE).u16(0xE000).u32(0);
    b.u16(0xFFFE).u16(0xE000).u32(2).raw({0xFF, 0xD8}).endSequence();
    b.endItem().endSequence();
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4}));
}

TEST(FunctionalGroups, FillWhatTheTopLevelLacksFrameByFrame) {
    for (bool explicitVr : {true, false})
        for (bool definedLength : {true, false}) {
            SCOPED_TRACE(std::string(explicitVr ? "explicit" : "implicit") +
                         (definedLength ? ", defined" : ", undefined"));
            std::vector<vel::DicomImage> frames;
            // Every combination of encoding and sequence length must yield three frames, with the
            // shared geometry copied into each one and the position taken from the frame's own
            // item.
            ASSERT_TRUE(vel::parseDicomFrames(enhancedImage(explicitVr, definedLength, false), frames));
            ASSERT_EQ(frames.size(), 3u);
            for (int f = 0; f < 3; ++f) {
                SCOPED_TRACE(f);
                const vel::DicomImage& im = frames[size_t(f)];
                EXPECT_FLOAT_EQ(im.pixelSpacingY, 0.5f);
                EXPECT_FLOAT_EQ(im.pixelSpacingX, 0.25f);
                EXPECT_FLOAT_EQ(im.sliceThickness, 3.0f);
                EXPECT_FLOAT_EQ(im.sliceNormal[1], 1.0f);
                EXPECT_FLOAT_EQ(im.columnCosineY, 0.0f);
                EXPECT_FLOAT_EQ(im.rescaleIntercept, -1024.0f);
                EXPECT_FLOAT_EQ(im.rescaleSlope, 2.0f);
                EXPECT_FLOAT_EQ(im.windowCenter, 40.0f);
                EXPECT_FLOAT_EQ(im.windowWidth, 400.0f);
                EXPECT_FLOAT_EQ(im.imagePosition[0], 1.0f);
                EXPECT_FLOAT_EQ(im.imagePosition[2], 10.0f * float(f));
                EXPECT_EQ(im.pixels[0], 1 + 4 * f);
            }
            vel::DicomImage first;
            // parseDicom on the same file gives the first frame: shared values filled in and the
            // position from frame 0.
            ASSERT_TRUE(vel::parseDicom(enhancedImage(explicitVr, definedLength, false), first));
            EXPECT_FLOAT_EQ(first.pixelSpacingX, 0.25f);
            EXPECT_FLOAT_EQ(first.imagePosition[2], 0.0f);
        }
}

// Top-level values win over shared ones, but only for the fields they cover.
TEST(FunctionalGroups, TopLevelWinsWhereBothExist) {
    std::vector<vel::DicomImage> frames;
    ASSERT_TRUE(vel::parseDicomFrames(enhancedImage(true, false, true), frames));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FLOAT_EQ(frames[2].pixelSpacingX, 0.7f);
    EXPECT_FLOAT_EQ(frames[2].pixelSpacingY, 0.7f);
    EXPECT_FLOAT_EQ(frames[2].windowCenter, 7.0f);
    EXPECT_FLOAT_EQ(frames[2].windowWidth, 400.0f); // the top level has no width
    EXPECT_FLOAT_EQ(frames[2].imagePosition[2], 20.0f);
}

TEST(Geometry, NonFiniteNumbersCountAsMissing) {
    struct Case {
        const char* name;
        uint16_t group, element;
        const char* value;
    };
    // No value parses to a finite number: 1e39 exceeds the float range, and 1e400 exceeds even the
    // double range.
    const Case cases[] = {
        {"position NaN", 0x0020, 0x0032, "nan\\0\\0"},
        {"position overflowing float", 0x0020, 0x0032, "1\\1e39\\0"},
        {"orientation infinite", 0x0020, 0x0037, "1\\0\\0\\0\\inf\\0"},
        {"spacing NaN", 0x0028, 0x0030, "NaN\\0.5"},
        {"spacing infinite", 0x0028, 0x0030, "0.5\\-infinity"},
        {"thickness overflowing double", 0x0018, 0x0050, "1e400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatasetBuilder b;
        b.text(c.group, c.element, "DS", c.value).imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
        vel::DicomImage image;
        ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
        // The expected values are the defaults: position 0, normal (0,0,1), column cosine Y of 1,
        // and spacing and thickness of 1.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(image.imagePosition[k], 0.0f);
        EXPECT_EQ(image.sliceNormal[2], 1.0f);
        EXPECT_EQ(image.columnCosineY, 1.0f);
        EXPECT_EQ(image.pixelSpacingX, 1.0f);
        EXPECT_EQ(image.pixelSpacingY, 1.0f);
        EXPECT_EQ(image.sliceThickness, 1.0f);
    }
}
