// The element walk: sequences walked item by item in both encodings, elements inside items kept
// out of the record, the nesting cap, where the walk stops, and which elements the tags list shows.

#include "dicom_builder.h"

#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace dicomtest;

namespace {

// True when any entry of the tags list has this group and element, whatever its position or text.
bool listed(const vel::DicomImage& image, uint16_t group, uint16_t element) {
    return std::any_of(image.tags.begin(), image.tags.end(),
                       [&](const vel::TagEntry& t) { return t.group == group && t.element == element; });
}

// `count` undefined-length sequences, nested or one after another, then a 2×2 8-bit image.
Bytes afterSequences(int count, bool nested, bool explicitVr = true) {
    DatasetBuilder b(explicitVr);
    // Each pass opens a sequence with one item holding a short text. When they follow one another,
    // each is closed at once; when nested, they stay open, so pass k sits k levels deep.
    for (int i = 0; i < count; ++i) {
        b.beginSequence(0x0040, 0xA730).beginItem().text(0x0008, 0x0100, "SH", "X");
        if (!nested) b.endItem().endSequence();
    }
    // Closes the nested sequences innermost first, so the 2×2 image after them has to be read at
    // the top level.
    for (int i = 0; nested && i < count; ++i) b.endItem().endSequence();
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    return b.bytes();
}

// An Icon Image Sequence holding a 1×2 image (8 bits, pixels 9 9) in an undefined-length item.
void iconSequence(DatasetBuilder& b) {
    b.beginSequence(0x0088, 0x0200).beginItem();
    // The icon carries its own rows, columns, colour interpretation, pixels and instance number,
    // and each of these would show in the record if elements inside the item were taken.
    b.imageHeader(1, 2, 8, "PALETTE COLOR").pixels({9, 9}).text(0x0020, 0x0013, "IS", "99");
    b.endItem().endSequence();
}

} // namespace

TEST(ElementWalk, DepthIsTrueNestingInBothEncodings) {
    struct Case {
        const char* name;
        int sequences;
        bool nested;
        bool readable;
    };
    // Eight and nine nested sit on either side of the nesting cap: nine open at once fails, while
    // any number of sequences one after another passes, so the cap counts depth, not sequences.
    const Case cases[] = {
        {"eight in a row", 8, false, true},  {"nine in a row", 9, false, true},
        {"forty in a row", 40, false, true}, {"eight nested", 8, true, true},
        {"nine nested", 9, true, false},     {"none", 0, false, true},
    };
    for (bool explicitVr : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (explicitVr ? ", explicit VR" : ", implicit VR"));
            vel::DicomImage image;
            ASSERT_EQ(vel::parseDicom(afterSequences(c.sequences, c.nested, explicitVr), image), c.readable);
            if (!c.readable) continue;
            EXPECT_EQ(image.rows, 2u);
            EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4}));
        }
}

TEST(ElementWalk, IconImageNeverReplacesTheImage) {
    struct Case {
        const char* name;
        bool explicitVr;
        bool iconFirst;
    };
    // Placing the icon before and after the top-level image header checks that, in neither order,
    // its 1×2 palette colour header overrides the outer one.
    for (const Case& c : {Case{"explicit, icon before the pixel module", true, true},
                          Case{"explicit, icon after the pixel module", true, false},
                          Case{"implicit, icon before the pixel module", false, true},
                          Case{"implicit, icon after the pixel module", false, false}}) {
        SCOPED_TRACE(c.name);
        DatasetBuilder b(c.explicitVr);
        b.text(0x0020, 0x0013, "IS", "3");
        if (c.iconFirst) iconSequence(b);
        b.imageHeader(2, 2, 8);
        if (!c.iconFirst) iconSequence(b);
        b.pixels({1, 2, 3, 4});
        vel::DicomImage image;
        ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
        EXPECT_EQ(image.rows, 2u);
        EXPECT_EQ(image.columns, 2u);
        EXPECT_FALSE(image.isColor);
        EXPECT_EQ(image.instanceNumber, 3);
        EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 4}));
    }
}

TEST(ElementWalk, ElementsAfterUndefinedSequenceAreReadAndListed) {
    DatasetBuilder b;
    b.text(0x0008, 0x0060, "CS", "CT");
    // The item and the sequence both end with delimiters, and the walk must resume right after the
    // sequence delimiter to read the instance number and the image.
    b.beginSequence(0x0008, 0x1140).beginItem().text(0x0008, 0x1150, "UI", "1.2").endItem().endSequence();
    b.text(0x0020, 0x0013, "IS", "7").imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.instanceNumber, 7);
    EXPECT_TRUE(listed(image, 0x0008, 0x0060));
    EXPECT_FALSE(listed(image, 0x0008, 0x1140)); // sequences get no line
    EXPECT_FALSE(listed(image, 0x0008, 0x1150)); // nor what their items hold
    EXPECT_TRUE(listed(image, 0x0020, 0x0013));
    EXPECT_TRUE(listed(image, 0x7FE0, 0x0010));
}

TEST(ElementWalk, DefinedLengthSequenceIsSkippedAtItsLevel) {
    DatasetBuilder item;
    // The item length 10 covers exactly the element that follows: 8 header bytes in explicit VR
    // plus the 2 bytes of "55".
    item.u16(0xFFFE).u16(0xE000).u32(10).text(0x0020, 0x0013, "IS", "55");
    DatasetBuilder b;
    // The sequence declares a length equal to the item's bytes, so the walk can step over it in
    // one move without entering the item.
    b.header(0x0008, 0x1140, "SQ", uint32_t(item.bytes().size())).raw(item.bytes());
    b.text(0x0008, 0x0060, "CS", "MR").imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.instanceNumber, 0); // attributes inside items never reach the record
    EXPECT_TRUE(listed(image, 0x0008, 0x0060));
    EXPECT_TRUE(listed(image, 0x7FE0, 0x0010));
}

TEST(ElementWalk, GroupLengthsOfTheDatasetAreNotListed) {
    DatasetBuilder b;
    // A group length inside the dataset is left out of the list, while the meta group length that
    // part10 writes stays in.
    b.element(0x0008, 0x0000, "UL", std::string("\x04\0\0\0", 4)).imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(part10("1.2.840.10008.1.2.1", b.bytes()), image));
    EXPECT_TRUE(listed(image, 0x0002, 0x0000));
    EXPECT_FALSE(listed(image, 0x0008, 0x0000));
}

TEST(ElementWalk, StopsAtTheFirstCompleteImage) {
    DatasetBuilder b;
    // The instance number comes after the pixel data, so a walk that stops at the first complete
    // image leaves it at 0 and ends the list with the pixel data line.
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4}).text(0x0020, 0x0013, "IS", "9");
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(b.bytes(), image));
    EXPECT_EQ(image.instanceNumber, 0);
    EXPECT_STREQ(image.tags.back().text, "< 4 bytes (pixel data) >");
}

TEST(ElementWalk, FailuresBeforeThePixelDataRejectTheFile) {
    struct Case {
        const char* name;
        Bytes dataset;
    };
    // The image header is valid in every case, so only what each case name describes decides the
    // rejection.
    DatasetBuilder unterminated;
    // The item never gets an item or sequence delimiter, so the pixel data land inside it and the
    // top level never reaches any.
    unterminated.imageHeader(2, 2, 8).beginSequence(0x0008, 0x1140).beginItem().pixels({1, 2, 3, 4});
    DatasetBuilder undefinedValue;
    undefinedValue.imageHeader(2, 2, 8).header(0x0009, 0x1000, "UN", 0xFFFFFFFFu).pixels({1, 2, 3, 4});
    DatasetBuilder overlong;
    // The header declares 6 bytes of pixel data, but only 4 follow.
    overlong.imageHeader(2, 2, 8).header(0x7FE0, 0x0010, "OW", 6).raw({1, 2, 3, 4});
    DatasetBuilder noPixels;
    noPixels.imageHeader(2, 2, 8).text(0x0008, 0x0060, "CS", "SR");
    const Case cases[] = {
        {"item that never ends swallows the pixel data", unterminated.bytes()},
        {"undefined length on a plain element", undefinedValue.bytes()},
        {"pixel data longer than the file", overlong.bytes()},
        {"no pixel data", noPixels.bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::DicomImage image;
        EXPECT_FALSE(vel::parseDicom(c.dataset, image));
    }
}

TEST(ElementWalk, EncapsulatedItemsRejectedWhenMalformed) {
    DatasetBuilder badItem;
    // An encapsulated pixel element with an empty first item, followed by a fragment whose length
    // claims 1000 bytes where only 2 follow.
    badItem.imageHeader(2, 2, 8).header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).u16(0xFFFE).u16(0xE000).u32(0);
    badItem.u16(0xFFFE).u16(0xE000).u32(1000).raw({0xFF, 0xD8});
    vel::DicomImage image;
    EXPECT_FALSE(vel::parseDicom(part10("1.2.840.10008.1.2.4.50", badItem.bytes()), image));
    // A rejected file leaves no fragments behind in the record.
    EXPECT_TRUE(image.fragments.empty());
}
