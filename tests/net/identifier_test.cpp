/*
 * Checks that elements are written as a little-endian group, element and 4-byte length followed by
 * the value, and that decoding reads them back into a map keyed by tag.
 */
#include "net/identifier.h"

#include <gtest/gtest.h>

using namespace pacs;

TEST(IdentifierEncoding, PadsOddValuesWithOneSpace) {
    const IdentifierElement elements[] = {
        {kQueryRetrieveLevel, "STUDY"}, {kStudyTime, ""}, {kPatientName, "AB"}};
    // STUDY has 5 bytes, so its length field reads 6 with one added space, while an empty value
    // keeps length 0 and gets no pad.
    const std::vector<uint8_t> expected = {
        0x08, 0x00, 0x52, 0x00, 6, 0, 0, 0, 'S', 'T', 'U', 'D', 'Y', ' ', // odd: one space
        0x08, 0x00, 0x30, 0x00, 0, 0, 0, 0,                               // empty stays empty
        0x10, 0x00, 0x10, 0x00, 2, 0, 0, 0, 'A', 'B',                     // even: unchanged
    };
    EXPECT_EQ(encodeIdentifier(elements), expected);
}

TEST(IdentifierDecoding, KeepsRawBytesAndStopsAtATruncatedElement) {
    const std::vector<uint8_t> bytes = {
        0x10, 0x00, 0x10, 0x00, 4,    0,    0,    0,    'A', 'B', ' ', '\0', // raw, padding kept
        0x20, 0x00, 0x0D, 0x00, 2,    0,    0,    0,    '1', '2',            //
        0x20, 0x00, 0x0D, 0x00, 2,    0,    0,    0,    '3', '4',            // last duplicate wins
        0x08, 0x00, 0x20, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, '2',                 // runs past the end
    };
    const Identifier id = decodeIdentifier(bytes);
    // Only two entries remain: the repeated tag keeps one slot, and the element announcing
    // 0xFFFFFFFF bytes with one byte left is dropped.
    ASSERT_EQ(id.size(), 2u);
    EXPECT_EQ(id.at(kPatientName), std::string("AB \0", 4));
    EXPECT_EQ(id.at(kStudyInstanceUid), "34");
}
