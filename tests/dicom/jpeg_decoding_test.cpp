// Encapsulated JPEG: streams made by dcmtk's dcmcjpeg from small native images built here.

#include "dicom_builder.h"
#include "temp_dir.h"

#include "dicom/dicom_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace dicomtest;
namespace fs = std::filesystem;

namespace {

// Side of every test image in pixels, so one 8-bit monochrome frame is 32 × 32 = 1024 bytes.
constexpr uint16_t kSide = 32;

// Frame `f` of a test pattern: a diagonal gradient whose level depends on the frame.
Bytes pattern(int frame) {
    // Pixel (x, y) of frame f is f·120 + 2(x+y). Frame 0 runs from 0 to 124 and frame 1 from 120
    // to 244, so both fit in a byte and differ by 120 at every pixel, far more than the tolerance
    // of 12 in expectGreyRgbaNear.
    Bytes out(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) out[size_t(y * kSide + x)] = uint8_t(frame * 120 + (x + y) * 2);
    return out;
}

// Each test gets its own temporary folder. compress reuses the same two file names in it, so each
// call overwrites files whose bytes an earlier call has already returned.
class JpegTest : public ::testing::Test {
  protected:
    // A native 8-bit MONOCHROME2 file of `frames` frames, compressed with dcmcjpeg `option`.
    Bytes compressed(const char* option, int frames = 1) {
        DatasetBuilder b;
        // SOP class and instance UIDs. The lines after set what the encoder needs: one sample per
        // pixel, MONOCHROME2, the frame count as IS text, rows and columns.
        b.text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7").text(0x0008, 0x0018, "UI", "1.2.3.4.5");
        b.us(0x0028, 0x0002, 1).text(0x0028, 0x0004, "CS", "MONOCHROME2");
        b.text(0x0028, 0x0008, "IS", std::to_string(frames))
            .us(0x0028, 0x0010, kSide)
            .us(0x0028, 0x0011, kSide);
        // Bits allocated and stored 8, high bit 7 and pixel representation 0 mean unsigned 8-bit
        // samples, matching the bytes of pattern.
        b.us(0x0028, 0x0100, 8).us(0x0028, 0x0101, 8).us(0x0028, 0x0102, 7).us(0x0028, 0x0103, 0);
        Bytes all;
        // Frames lie end to end in one pixel data value, with frame f starting at byte f·1024.
        for (int f = 0; f < frames; ++f) {
            const Bytes p = pattern(f);
            all.insert(all.end(), p.begin(), p.end());
        }
        b.pixels(all);
        return compress(b, option);
    }

    // A native 8-bit RGB file of one colour, compressed as RGB with dcmcjpeg `option`.
    Bytes compressedRgb(const char* option, uint8_t r, uint8_t g, uint8_t bl) {
        DatasetBuilder b;
        b.text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7").text(0x0008, 0x0018, "UI", "1.2.3.4.5");
        // Three samples per pixel with planar configuration 0 means interleaved R, G, B per pixel,
        // which is the order the loop below appends them in.
        b.us(0x0028, 0x0002, 3).text(0x0028, 0x0004, "CS", "RGB").us(0x0028, 0x0006, 0);
        b.us(0x0028, 0x0010, kSide).us(0x0028, 0x0011, kSide);
        b.us(0x0028, 0x0100, 8).us(0x0028, 0x0101, 8).us(0x0028, 0x0102, 7).us(0x0028, 0x0103, 0);
        Bytes rgb;
        for (int i = 0; i < kSide * kSide; ++i) rgb.insert(rgb.end(), {r, g, bl});
        b.pixels(rgb);
        return compress(b, option);
    }

    Bytes compress(DatasetBuilder& b, const char* option) {
        const fs::path in = dir_ / "native.dcm", out = dir_ / "jpeg.dcm";
        // The explicit VR little endian UID has 19 characters. A length of 20 keeps the trailing
        // NUL, so the value has even length.
        const Bytes native = part10(std::string("1.2.840.10008.1.2.1\0", 20), b.bytes());
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(native.data()), std::streamsize(native.size()));
        // Paths are single-quoted for the shell. The option is left unquoted so it can carry
        // several flags, such as "+eb +cr".
        const std::string command =
            std::string("dcmcjpeg ") + option + " '" + in.string() + "' '" + out.string() + "'";
        // This is EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
        // that return void. If dcmcjpeg fails, the test goes on and reads whatever output exists,
        // possibly nothing.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream file(out, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    // dir_ is built from tmp_, which works only because tmp_ is declared first and members are
    // initialised in declaration order.
    testing_support::TempDir tmp_{"veldor-jpeg"};
    const fs::path dir_ = tmp_.path();
};

// The JPEG stream of the first frame inside a compressed file.
Bytes firstStream(const Bytes& file) {
    // The third byte 0xFF requires SOI to be followed by another marker, which makes a stray FF D8
    // pair among the dataset bytes less likely to match.
    const Bytes soi = {0xFF, 0xD8, 0xFF}, eoi = {0xFF, 0xD9};
    const auto begin = std::search(file.begin(), file.end(), soi.begin(), soi.end());
    // The EOI search starts at the SOI found, and the result includes the two EOI bytes. With no
    // SOI, begin is the end, nothing is found and the result is empty.
    const auto end = std::search(begin, file.end(), eoi.begin(), eoi.end());
    return end == file.end() ? Bytes() : Bytes(begin, end + 2);
}

// A file that carries `fragments` under the JPEG baseline syntax.
Bytes encapsulatedFile(const std::vector<Bytes>& fragments,
                       std::string_view syntax = "1.2.840.10008.1.2.4.50") {
    DatasetBuilder b;
    // The header describes a 32 × 32, 8-bit image, and the caller's syntax UID decides which
    // decoder, if any, the reader picks for the fragments.
    b.imageHeader(kSide, kSide, 8).encapsulated(fragments);
    return part10(syntax, b.bytes());
}

// Decoded output is RGBA, four bytes per pixel. Every pixel must be grey with alpha 255, and the
// worst grey difference from expected must stay within 12 to allow for lossy coding.
void expectGreyRgbaNear(const vel::DicomImage& image, const Bytes& expected) {
    ASSERT_EQ(image.pixels.size(), expected.size() * 4);
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 255) << "pixel " << i;
        worst = std::max(worst, std::abs(int(p[0]) - int(expected[i])));
    }
    EXPECT_LE(worst, 12);
}

} // namespace

TEST_F(JpegTest, MonochromeStreamsBecomeGreyRgba) {
    struct Case {
        const char* name;
        const char* option;
    };
    for (const Case& c :
         {Case{"baseline", "+eb"}, Case{"extended 8-bit", "+ee"}, Case{"progressive", "+ep"}}) {
        SCOPED_TRACE(c.name);
        vel::DicomImage image;
        // A one-component source still comes back as 4-sample colour output. encapsulated false
        // and no fragments show that decoded pixels replaced the compressed data.
        ASSERT_TRUE(vel::parseDicom(compressed(c.option), image));
        EXPECT_TRUE(image.isColor);
        EXPECT_EQ(image.samplesPerPixel, 4);
        EXPECT_EQ(image.bitsAllocated, 8);
        EXPECT_EQ(image.rows, kSide);
        // Centre 127.5 with width 256 spans exactly the 8-bit range 0 to 255.
        EXPECT_FLOAT_EQ(image.windowCenter, 127.5f);
        EXPECT_FLOAT_EQ(image.windowWidth, 256.0f);
        EXPECT_FALSE(image.encapsulated);
        EXPECT_TRUE(image.fragments.empty());
        expectGreyRgbaNear(image, pattern(0));
    }
}

// Three components without a JFIF or Adobe marker are RGB as the dataset says, and get the same fixed
// window as every colour image decoded from baseline JPEG.
TEST_F(JpegTest, UnmarkedRgbStreamKeepsItsColoursAndTheColourWindow) {
    Bytes stream = firstStream(compressedRgb("+eb +cr", 200, 120, 40));
    const Bytes app14 = {0xFF, 0xEE};
    const auto adobe = std::search(stream.begin(), stream.end(), app14.begin(), app14.end());
    ASSERT_NE(adobe, stream.end()); // the encoder marks RGB with an Adobe segment: take it out
    // The segment length is big-endian and counts its own two bytes but not the marker, so erasing
    // 2 + length bytes removes the whole segment.
    const size_t length = size_t(adobe[2]) << 8 | adobe[3];
    stream.erase(adobe, adobe + 2 + std::ptrdiff_t(length));
    // Encapsulated fragments must have even length, so an odd stream gets one zero byte of
    // padding.
    if (stream.size() % 2) stream.push_back(0);
    DatasetBuilder b;
    b.imageHeader(kSide, kSide, 8, "RGB", 3).us(0x0028, 0x0006, 0).encapsulated({stream});
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(part10("1.2.840.10008.1.2.4.50", b.bytes()), image));
    EXPECT_TRUE(image.isColor);
    EXPECT_FLOAT_EQ(image.windowCenter, 127.5f);
    EXPECT_FLOAT_EQ(image.windowWidth, 256.0f);
    const size_t step = size_t(image.samplesPerPixel);
    ASSERT_GE(image.pixels.size(), step * kSide * kSide);
    // The image is one uniform colour, so pixel 512 stands for all of them. Readings within 4 of
    // 200, 120 and 40 show the components were kept as RGB.
    const size_t middle = step * (kSide * kSide / 2);
    EXPECT_NEAR(image.pixels[middle], 200, 4);
    EXPECT_NEAR(image.pixels[middle + 1], 120, 4);
    EXPECT_NEAR(image.pixels[middle + 2], 40, 4);
}

TEST_F(JpegTest, SplitStreamDecodesAsOneFragment) {
    const Bytes stream = firstStream(compressed("+eb"));
    // The cut at byte 101 below needs more than 100 bytes.
    ASSERT_GT(stream.size(), 100u);
    vel::DicomImage whole, split;
    ASSERT_TRUE(vel::parseDicom(encapsulatedFile({stream}), whole));
    // The three fragments hold 10 bytes, 91 bytes and the rest, and together they must decode to
    // exactly the same pixels as the single fragment.
    const std::vector<Bytes> parts = {Bytes(stream.begin(), stream.begin() + 10),
                                      Bytes(stream.begin() + 10, stream.begin() + 101),
                                      Bytes(stream.begin() + 101, stream.end())};
    ASSERT_TRUE(vel::parseDicom(encapsulatedFile(parts), split));
    EXPECT_EQ(whole.pixels, split.pixels);
}

TEST_F(JpegTest, MultiFrameYieldsTheFirstFrame) {
    vel::DicomImage image;
    ASSERT_TRUE(vel::parseDicom(compressed("+eb", 2), image));
    // The frames differ by 120 per pixel, so a match with frame 0 within 12 rules out the second
    // frame.
    expectGreyRgbaNear(image, pattern(0));
}

TEST_F(JpegTest, UndecodableDataRejectTheFile) {
    const Bytes stream = firstStream(compressed("+eb"));
    ASSERT_GT(stream.size(), 100u);
    // The 38 zeros replace bytes 2 to 39 one for one, so the stream keeps its length and its later
    // bytes keep their offsets.
    Bytes corrupt(stream.begin(), stream.begin() + 2); // markers after SOI wiped out
    corrupt.insert(corrupt.end(), 38, 0x00);
    corrupt.insert(corrupt.end(), stream.begin() + 40, stream.end());
    // The frame header claims 65535 × 65535 pixels for a stream of a few hundred bytes.
    Bytes huge = stream;
    const Bytes sof0 = {0xFF, 0xC0};
    const auto sof = std::search(huge.begin(), huge.end(), sof0.begin(), sof0.end());
    ASSERT_NE(sof, huge.end());
    // The SOF0 marker is followed by a 2-byte length and a 1-byte precision, so bytes 5 to 8 from
    // the marker are the 16-bit height and width. 0xFF in all four sets both to 65535.
    std::fill(sof + 5, sof + 9, 0xFF);
    struct Case {
        const char* name;
        Bytes file;
    };
    // An empty fragment list leaves only the offset table, and the UID 1.2.3.4.5.6 matches no
    // decoder.
    const Case cases[] = {
        {"corrupt stream", encapsulatedFile({corrupt})},
        {"size beyond what the stream can hold", encapsulatedFile({huge})},
        {"syntax without a decoder", encapsulatedFile({stream}, "1.2.3.4.5.6")},
        {"only the offset table", encapsulatedFile({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::DicomImage image;
        EXPECT_FALSE(vel::parseDicom(c.file, image));
        // A failed parse must also leave no fragments in the image.
        EXPECT_TRUE(image.fragments.empty());
    }
}
