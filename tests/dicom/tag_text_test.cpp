// Texts of the tags window's lines.

#include "dicom/tag_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(TagText, ShowsTextOrByteCount) {
    struct Case {
        const char* name;
        const char* vr;
        std::string value;
        uint32_t length;
        std::string expected;
    };
    const std::string longText(80, 'a');
    // The "< n bytes >" text uses the length argument, not the value's size. NUL or non-ASCII
    // bytes within the first 64 make a text VR count as binary, and text over 70 characters is cut
    // to 67 plus three dots.
    const Case cases[] = {
        {"plain text", "LO", "HEAD ", 5, "HEAD"},
        {"spaces folded", "LO", "  A   B  C ", 11, "A B C"},
        {"implicit VR text", "", "CT", 2, "CT"},
        {"tab is text", "LT", "a\tb", 3, "a\tb"},
        {"binary VR", "OB", "abcd", 4, "< 4 bytes >"},
        {"attribute tag VR", "AT", "abcd", 4, "< 4 bytes >"},
        {"NUL padding counts as binary", "UI", std::string("1.2\0", 4), 4, "< 4 bytes >"},
        {"non-ASCII counts as binary", "PN", "\xd0\x98\xd0\xb2", 4, "< 4 bytes >"},
        {"binary beyond the first 64 bytes is not examined", "LO", std::string(64, 'x') + "\x01", 65,
         std::string(64, 'x') + "\x01"},
        {"long text cut to 67 and dots", "LT", longText, 80, std::string(67, 'a') + "..."},
        {"exactly 70 kept", "LT", std::string(70, 'b'), 70, std::string(70, 'b')},
        {"text ends at NUL after the probe", "LO", std::string(66, 'c') + std::string("\0zz", 3), 69,
         std::string(66, 'c')},
        {"length of a cut value is the element's", "OW", "ab", 4000, "< 4000 bytes >"},
    };
    // Past the 64-byte probe, a NUL no longer makes the value binary; it ends the text instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 128 bytes leave room for the longest result here, 70 characters plus the NUL.
        char text[128];
        vel::formatTagText(c.vr, c.value, c.length, text);
        EXPECT_EQ(std::string(text), c.expected);
    }
}

TEST(TagText, MetaElementsKeepPrintableBytesUpToNul) {
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    // Meta values are copied up to the first NUL, skipping bytes that are not printable, and never
    // take more than 80 bytes.
    const Case cases[] = {
        {"UID with NUL padding", std::string("1.2.840.10008.1.2\0", 18), "1.2.840.10008.1.2"},
        {"binary bytes skipped",
         std::string("\x01\x02"
                     "AB",
                     4),
         "AB"},
        {"only the first 80 bytes", std::string(100, 'z'), std::string(80, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[128];
        vel::formatMetaTagText(c.value, text);
        EXPECT_EQ(std::string(text), c.expected);
    }
}
