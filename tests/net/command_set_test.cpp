/*
 * Checks DIMSE command sets in their implicit little-endian form, where each element is a group,
 * an element, a 32-bit length and the value. encodeCommand writes the given elements after a group
 * length it computes itself, padding odd-length text with a NUL. decodeCommand reads a buffer back
 * into numbers and strings, tolerating missing, short, repeated and overrunning elements.
 * readCommandDataSetType scans the raw bytes for a single field. Expected bytes are built with the
 * local element and concat helpers.
 */
#include "net/command_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pacs;

namespace {

std::vector<uint8_t> bytesOf(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}

// One element as (group LE, element LE, 32-bit LE length, value).
std::vector<uint8_t> element(uint16_t group, uint16_t elem, const std::string& value) {
    // The tag as group then element, each little-endian.
    std::vector<uint8_t> out = bytesOf({group & 0xFF, group >> 8, elem & 0xFF, elem >> 8});
    const uint32_t n = uint32_t(value.size());
    // The length as four little-endian bytes.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(CommandEncoding, EchoRequestMatchesTheWireLayout) {
    const CommandElement elements[] = {
        {kAffectedSopClassUid, CommandElement::Text, 0, "1.2.840.10008.1.1"},
        {kCommandField, CommandElement::US, kCEchoRq, {}},
        {kMessageId, CommandElement::US, 7, {}},
        {kPriority, CommandElement::US, 0, {}},
        {kCommandDataSetType, CommandElement::US, kNoDataSet, {}},
    };
    // The group length 0x42 is 66, the byte count of the five elements after it: 26 for the
    // 18-byte UID plus 10 for each two-byte number. The 17-character UID gains a NUL pad to reach
    // an even length.
    const std::vector<uint8_t> expected = concat({
        element(0, 0x0000, std::string("\x42\x00\x00\x00", 4)),
        element(0, 0x0002, std::string("1.2.840.10008.1.1\0", 18)),
        element(0, 0x0100, std::string("\x30\x00", 2)),
        element(0, 0x0110, std::string("\x07\x00", 2)),
        element(0, 0x0700, std::string("\x00\x00", 2)),
        element(0, 0x0800, std::string("\x01\x01", 2)),
    });
    EXPECT_EQ(encodeCommand(elements), expected);
}

TEST(CommandEncoding, UnsignedLongTakesFourBytesAndEvenTextsGetNoPadding) {
    const CommandElement elements[] = {
        {kRemainingSuboperations, CommandElement::UL, 0x01020304, {}},
        {kAffectedSopInstanceUid, CommandElement::Text, 0, "1.23"},
    };
    // Output follows the given order, (0000,1020) before (0000,1000). UL takes four bytes, so the
    // group length is 12 + 12 = 24, which is 0x18.
    const std::vector<uint8_t> expected = concat({
        element(0, 0x0000, std::string("\x18\x00\x00\x00", 4)),
        element(0, 0x1020, std::string("\x04\x03\x02\x01", 4)),
        element(0, 0x1000, "1.23"),
    });
    EXPECT_EQ(encodeCommand(elements), expected);
}

TEST(CommandDecoding, ReadsNumbersAndStringsWithOrWithoutGroupLength) {
    const std::vector<uint8_t> body = concat({
        element(0, 0x0002, std::string("1.2.3\0", 6)),
        element(0, 0x0100, std::string("\x01\x80", 2)),
        element(0, 0x0900, std::string("\x00\xFF", 2)),
        element(0, 0x1020, std::string("\x05\x00", 2)),
    });
    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "with group length" : "without group length");
        // The decoder must give the same result whether or not a group length element leads the
        // body.
        const std::vector<uint8_t> bytes =
            withLength ? concat({element(0, 0, std::string("\x2A\x00\x00\x00", 4)), body}) : body;
        const CommandSet c = decodeCommand(bytes);
        // Two-byte values read little-endian: 01 80 is 0x8001 and 00 FF is 0xFF00.
        EXPECT_EQ(c.number(kCommandField), 0x8001);
        EXPECT_EQ(c.number(kStatus), 0xFF00);
        // number reads a two-byte value here, for a tag the encoder writes as a four-byte UL.
        EXPECT_EQ(c.number(kRemainingSuboperations), 5);
        // uid drops the NUL pad, while strings keeps the raw bytes.
        EXPECT_EQ(c.uid(kAffectedSopClassUid), "1.2.3");
        EXPECT_EQ(c.strings.at(kAffectedSopClassUid), std::string("1.2.3\0", 6));
    }
}

// A missing command field reads 0 and a missing status reads 0xFFFF, but a one-byte status reads 0
// rather than the default. In the overrun case the second element is (0000,0900) claiming 255
// bytes with two left, so it is dropped while the field before it survives. In the last case a
// length of 0xFFFFFFFF would wrap a 32-bit position back into the buffer. Decoding stops instead,
// so the later field is never read.
TEST(CommandDecoding, MissingAndShortValuesReadAsTheirDefaults) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t field, status;
    };
    const Case cases[] = {
        {"empty command", {}, 0, 0xFFFF},
        {"status shorter than two bytes", element(0, 0x0900, std::string("\x07", 1)), 0, 0},
        {"later duplicate wins",
         concat({element(0, 0x0100, std::string("\x10\x80", 2)),
                 element(0, 0x0100, std::string("\x30\x80", 2))}),
         0x8030, 0xFFFF},
        {"element running past the end is dropped",
         concat({element(0, 0x0100, std::string("\x10\x80", 2)), bytesOf({0, 0, 0, 9, 0xFF, 0, 0, 0, 1, 2})}),
         0x8010, 0xFFFF},
        {"huge length does not wrap",
         concat({bytesOf({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}), element(0, 0x0100, "ab")}), 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandSet set = decodeCommand(c.bytes);
        EXPECT_EQ(set.number(kCommandField), c.field);
        EXPECT_EQ(set.number(kStatus), c.status);
    }
}

TEST(CommandDataSetType, FirstElementWithTwoBytesCounts) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool found;
        uint16_t value;
    };
    // Unlike decodeCommand, where a later duplicate wins, the scan takes the first (0000,0800)
    // with a two-byte value. It skips a one-byte one, and returns false when the tag is absent.
    const Case cases[] = {
        {"plain", element(0, 0x0800, std::string("\x01\x01", 2)), true, 0x0101},
        {"short one skipped",
         concat({element(0, 0x0800, std::string("\x01", 1)), element(0, 0x0800, std::string("\x02\x00", 2))}),
         true, 0x0002},
        {"first of two", concat({element(0, 0x0800, "\x01\x01"), element(0, 0x0800, std::string("\0\0", 2))}),
         true, 0x0101},
        {"absent", element(0, 0x0100, "ab"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t value = 0;
        EXPECT_EQ(readCommandDataSetType(c.bytes, value), c.found);
        // value only means something when the field was found.
        if (c.found) { EXPECT_EQ(value, c.value); }
    }
}
