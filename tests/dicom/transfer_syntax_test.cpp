// Where the dataset begins and how it is encoded: meta group, implicit/explicit detection, deflate.

#include "dicom_builder.h"

#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace dicomtest;

namespace {

// A dataset in implicit VR: (0008,0005) first, so byte 4 is a length byte.
Bytes implicitImage() {
    // false selects implicit VR. The contents match explicitImage, so the two differ only in
    // encoding.
    DatasetBuilder b(false);
    b.text(0x0008, 0x0005, "CS", "ISO_IR 100").imageHeader(2, 2, 16).pixels(samples16({1, 2, 3, 4}));
    return b.bytes();
}

Bytes explicitImage() {
    DatasetBuilder b;
    b.text(0x0008, 0x0005, "CS", "ISO_IR 100").imageHeader(2, 2, 16).pixels(samples16({1, 2, 3, 4}));
    return b.bytes();
}

// Raw deflate made of stored (uncompressed) blocks.
Bytes storedDeflate(const Bytes& data) {
    Bytes out;
    size_t pos = 0;
    do {
        // A stored block holds at most 65535 bytes, the limit of its 16-bit length field.
        const size_t n = std::min<size_t>(data.size() - pos, 65535);
        // Header byte 1 marks the final block and 0 any other. Both have block type 00, which
        // means stored.
        out.push_back(pos + n == data.size() ? 1 : 0);
        // LEN and its ones' complement NLEN, each little-endian. 200000 bytes give blocks of
        // 65535, 65535, 65535 and 3395, and empty input still yields one final block of length 0
        // because the loop body runs once.
        for (uint16_t v : {uint16_t(n), uint16_t(~n)}) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
        out.insert(out.end(), data.begin() + long(pos), data.begin() + long(pos + n));
        pos += n;
    } while (pos < data.size());
    return out;
}

bool parse(const Bytes& bytes, vel::DicomImage& image) { return vel::parseDicom(bytes, image); }

} // namespace

TEST(TransferSyntax, ChoosesImplicitOrExplicitVr) {
    struct Case {
        const char* name;
        Bytes file;
        bool explicitVr;
    };
    const Case cases[] = {
        {"implicit UID padded with NUL", part10(std::string("1.2.840.10008.1.2\0", 18), implicitImage()),
         false},
        {"implicit UID padded with space", part10("1.2.840.10008.1.2 ", implicitImage()), false},
        {"explicit little endian UID", part10("1.2.840.10008.1.2.1", explicitImage()), true},
        {"bare implicit dataset", implicitImage(), false},
        {"bare explicit dataset", explicitImage(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::DicomImage image;
        ASSERT_TRUE(parse(c.file, image));
        EXPECT_EQ(image.rows, 2u);
        EXPECT_EQ(image.pixels, samples16({1, 2, 3, 4}));
        ASSERT_FALSE(image.tags.empty());
        // The last tag is the pixel data. Explicit VR lists it as OW, while implicit VR carries no
        // VR and shows "--".
        EXPECT_EQ(std::string(image.tags.back().vr), c.explicitVr ? "OW" : "--");
    }
}

TEST(TransferSyntax, KeepsTrimmedUidAndListsMetaElements) {
    vel::DicomImage image;
    ASSERT_TRUE(parse(part10(std::string("1.2.840.10008.1.2\0", 18), implicitImage()), image));
    EXPECT_EQ(image.transferSyntax, "1.2.840.10008.1.2");
    ASSERT_GE(image.tags.size(), 2u);
    EXPECT_EQ(image.tags[0].group, 0x0002);
    EXPECT_EQ(image.tags[0].element, 0x0000); // group length of the meta group is listed
    EXPECT_STREQ(image.tags[1].text, "1.2.840.10008.1.2");
    EXPECT_STREQ(image.tags[1].vr, "UI");
}

TEST(TransferSyntax, ShortFileWithMagicIsBareDataset) {
    // 132 bytes: a bare explicit dataset of an 8-bit 2×2 image followed by a private element that
    // puts "DICM" at offset 128.
    DatasetBuilder b;
    b.imageHeader(2, 2, 8).pixels({1, 2, 3, 4});
    // An explicit VR LO header is 8 bytes (tag 4, VR 2, length 2). A value of padValue bytes
    // starting after it therefore ends exactly at offset 128, and "DICM" fills offsets 128 to 131.
    const size_t padValue = 128 - b.bytes().size() - 8;
    std::string pad(padValue, 'x');
    pad += "DICM";
    DatasetBuilder file;
    file.raw(b.bytes()).element(0x0009, 0x0010, "LO", pad);
    Bytes bytes = file.bytes();
    // Under 133 bytes, so nothing follows the magic where a meta group would begin.
    ASSERT_LT(bytes.size(), 133u);
    ASSERT_EQ(std::string(bytes.begin() + 128, bytes.begin() + 132), "DICM");
    vel::DicomImage image;
    EXPECT_TRUE(parse(bytes, image));
    // An empty transfer syntax shows the bytes were read as a bare dataset despite the magic.
    EXPECT_TRUE(image.transferSyntax.empty());
}

TEST(TransferSyntax, InflatesDeflatedDataset) {
    Bytes dataset = explicitImage();
    // 200000 bytes in a private OB element ahead of the image make storedDeflate split the data
    // into four blocks.
    const Bytes big(200000, 7); // spans several stored blocks
    DatasetBuilder withBig;
    withBig.element(0x0009, 0x1000, "OB", std::string(big.begin(), big.end())).raw(dataset);
    vel::DicomImage image;
    ASSERT_TRUE(parse(part10("1.2.840.10008.1.2.1.99", storedDeflate(withBig.bytes())), image));
    EXPECT_EQ(image.pixels, samples16({1, 2, 3, 4}));
}

TEST(TransferSyntax, RejectsBrokenDeflate) {
    const Bytes good = storedDeflate(explicitImage());
    // Dropping the last 4 bytes cuts into the final block's data.
    Bytes truncated(good.begin(), good.end() - 4);
    Bytes corrupt = good;
    corrupt[0] = 0x07; // reserved block type
    for (const Bytes* stream : {&truncated, &corrupt}) {
        vel::DicomImage image;
        EXPECT_FALSE(parse(part10("1.2.840.10008.1.2.1.99", *stream), image));
    }
}

TEST(TransferSyntax, RejectsEmptyAndMissingInput) {
    vel::DicomImage image;
    // A null buffer of length 0, 200 zero bytes and a path that does not exist must all fail.
    EXPECT_FALSE(vel::parseDicom(nullptr, 0, image));
    EXPECT_FALSE(parse(Bytes(200, 0), image));
    EXPECT_FALSE(vel::readDicomFile("/nonexistent/file.dcm", image));
}
