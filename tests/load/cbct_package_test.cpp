/*
 * Checks that an executable carrying an INV volume is imported as a DICOM series whose samples
 * match the values it was made from. encode and encodeHt run external JPEG 2000 encoders on slices
 * given by knownValue. invFile places the code-streams after an XML header, a count and a table of
 * zero words, and buildPe wraps the result. Package writes each package to its own temporary
 * folder and removes the import's output folder when done. importCbctPackage writes slice files to
 * cbctOutputFolder, and loadFiles or readDicomFile read them back for comparison; the last tests
 * call readInvHeader and measureCodestream directly.
 */
#include "load_fixtures.h"

#include "dicom/dicom_reader.h"
#include "load/cbct_package.h"
#include "load/inv_file.h"
#include "load/load_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace loadtest;

namespace {

// Slices of one code-stream: value(component, x, y).
using SampleFn = std::function<int32_t(uint32_t, uint32_t, uint32_t)>;

// Every slice is 12 × 10 samples, the same size the SIZ segment in the last test declares.
constexpr uint32_t kWidth = 12, kHeight = 10;

// Gives a 12-bit value per slice and position, with each slice adding 700 before the modulo so
// neighbouring slices differ. Slice 1 at x 2, y 3 gives 700 + 93 + 14 = 807.
int32_t knownValue(uint32_t slice, uint32_t x, uint32_t y) {
    return int32_t((slice * 700 + y * 31 + x * 7) % 4096);
}

// A raw J2K code-stream made by OpenJPEG's encoder from planar samples.
std::vector<uint8_t> encode(const TempDir& dir, uint32_t components, const SampleFn& value,
                            bool isSigned = false, uint32_t bits = 12) {
    // The counter gives every call its own file names, since one test may encode several streams
    // into the same folder.
    static int counter = 0;
    const std::string base = (dir / ("cs" + std::to_string(counter++))).string();
    // Samples go component by component and row by row, each as 16-bit little-endian. A negative
    // signed value is stored as its two's complement.
    std::vector<uint8_t> raw;
    for (uint32_t k = 0; k < components; ++k)
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint16_t v = uint16_t(value(k, x, y));
                raw.push_back(uint8_t(v));
                raw.push_back(uint8_t(v >> 8));
            }
    writeBytes(base + ".rawl", raw);
    // Width, height, component count, bit depth, then s or u for signed or unsigned, as passed to
    // -F.
    const std::string format = std::to_string(kWidth) + "," + std::to_string(kHeight) + "," +
                               std::to_string(components) + "," + std::to_string(bits) +
                               (isSigned ? ",s" : ",u");
    // -mct 0 turns off the component transform, so each component decodes independently as its own
    // slice.
    const std::string cmd = "opj_compress -i '" + base + ".rawl' -o '" + base + ".j2k' -F " + format +
                            " -mct 0 -n 2 >/dev/null 2>&1";
    // Encoder failure yields an empty vector, and some tests assert non-empty to report a missing
    // encoder.
    if (run(cmd) != 0) return {};
    return readBytes(base + ".j2k");
}

// A High-Throughput code-stream of one 12-bit slice, made by OpenJPH's encoder from a PGM file.
std::vector<uint8_t> encodeHt(const TempDir& dir, uint32_t slice) {
    const std::string base = (dir / ("ht" + std::to_string(slice))).string();
    // A binary PGM with maximum 4095 needs two bytes per sample, most significant first, as the
    // loop writes them.
    std::string pgm = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n4095\n";
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const int32_t v = knownValue(slice, x, y);
            pgm += char(v >> 8);
            pgm += char(v & 0xFF);
        }
    writeBytes(base + ".pgm", pgm);
    // -reversible true makes the coding lossless, so decoded slices must equal knownValue exactly.
    if (run("ojph_compress -i '" + base + ".pgm' -o '" + base +
            ".j2c' -num_decomps 2 -reversible true >/dev/null 2>&1") != 0)
        return {};
    return readBytes(base + ".j2c");
}

struct Header {
    // Spacing is x, y, z. The window pair is read back as width 3000, then level 1500.
    std::string spacing = "0.25 0.3 0.5";
    std::string window = "3000 1500";
    std::string patient = "DOE^JANE";
    std::string date = "20210304";
};

std::vector<uint8_t> invFile(const Header& h, uint32_t count,
                             const std::vector<std::vector<uint8_t>>& streams) {
    // Dimensions stay 12 10 5 whatever the streams hold. The date uses single quotes to cover both
    // quote styles, and the 1100-character comment alone keeps the text longer than 1024 bytes.
    std::string text = "<?xml version=\"1.0\"?>\n<INVFile>\n<Volume Dimensions=\"12 10 5\" Spacing=\"" +
                       h.spacing + "\" WindowLevel=\"" + h.window + "\"/>\n<Tag id=\"00100010\" Value=\"" +
                       h.patient + "\"/>\n<Tag id=\"00080020\" Value='" + h.date + "'/>\n<!-- " +
                       std::string(1100, '.') + " -->\n<AppendedData encoding=\"raw\">_";
    std::vector<uint8_t> out(text.begin(), text.end());
    // After the "_" come the count as 4 little-endian bytes, then count zero words of 4 bytes
    // each, then the code-streams back to back.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(count >> (8 * i)));
    for (uint32_t i = 0; i < count; ++i) out.insert(out.end(), 4, 0);
    for (const auto& s : streams) out.insert(out.end(), s.begin(), s.end());
    const std::string tail = "</AppendedData>\n</INVFile>\n";
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A package in its own folder; its output folder is removed at the end.
struct Package {
    TempDir dir;
    fs::path exe;
    explicit Package(const std::vector<uint8_t>& pe) {
        // The temporary folder's name is part of the file name, so each package, and the output
        // folder derived from it, is distinct.
        exe = dir / ("pkg" + dir.path().filename().string() + ".exe");
        writeBytes(exe, pe);
    }
    ~Package() {
        std::error_code ec;
        // The error_code overload keeps a missing output folder from throwing, as in rejected
        // imports that never create one.
        fs::remove_all(vel::cbctOutputFolder(exe), ec);
    }
};

std::vector<std::vector<uint8_t>> twoStacks(const TempDir& dir) {
    // Slices 0–1 come from a two-component stream and slices 2–4 from a three-component one
    // shifted by 2, giving five consecutive slices.
    return {encode(dir, 2, knownValue),
            encode(dir, 3, [](uint32_t k, uint32_t x, uint32_t y) { return knownValue(k + 2, x, y); })};
}

std::string tagText(const vel::DicomImage& image, uint16_t group, uint16_t element) {
    // Returns the text of the first tag with this group and element, or an empty string if there
    // is none.
    for (const auto& t : image.tags)
        if (t.group == group && t.element == element) return t.text;
    return {};
}

} // namespace

TEST(CbctImport, WritesSeriesThatLoadsBackForBothResourceTypes) {
    for (const char* type : {"", "DATA"}) {
        // The empty type string is traced as RCDATA, and every check runs for both types.
        SCOPED_TRACE(*type ? type : "RCDATA");
        TempDir work;
        Package pkg(buildPe(invFile({}, 2, twoStacks(work)), 130, type));
        fs::path folder;
        ASSERT_TRUE(vel::importCbctPackage(pkg.exe, folder));
        EXPECT_EQ(folder, vel::cbctOutputFolder(pkg.exe));
        // Slice files are numbered from 1 with four digits.
        for (int i = 1; i <= 5; ++i)
            EXPECT_TRUE(fs::exists(folder / ("slice_000" + std::to_string(i) + ".dcm")));

        // Loading the package path itself yields the imported series rather than a failure.
        const vel::LoadResult loaded = vel::loadFiles({pkg.exe}, {}, {.recordRecent = false});
        const vel::LoadStats& stats = loaded.stats;
        const vel::SeriesList& series = loaded.series;
        ASSERT_EQ(stats.images, 5u);
        ASSERT_EQ(series.size(), 1u);
        for (uint32_t j = 0; j < 5; ++j) {
            const vel::DicomImage& im = series[0].images[j];
            SCOPED_TRACE(j);
            EXPECT_EQ(im.rows, kHeight);
            EXPECT_EQ(im.columns, kWidth);
            EXPECT_EQ(im.instanceNumber, int32_t(j + 1));
            EXPECT_FLOAT_EQ(im.pixelSpacingX, 0.25f);
            EXPECT_FLOAT_EQ(im.pixelSpacingY, 0.3f);
            EXPECT_FLOAT_EQ(im.sliceThickness, 0.5f);
            // Slices sit 0.5 apart in z, the third spacing value, starting at 0.
            EXPECT_FLOAT_EQ(im.imagePosition[2], 0.5f * float(j));
            EXPECT_EQ(im.patientName, "DOE^JANE");
            EXPECT_EQ(im.modality, "CT");
            EXPECT_EQ(tagText(im, 0x0008, 0x0020), "20210304");
            EXPECT_FLOAT_EQ(im.rescaleIntercept, -1000.0f);
            EXPECT_FLOAT_EQ(im.windowWidth, 3000.0f);
            EXPECT_FLOAT_EQ(im.windowCenter, 1500.0f);
            ASSERT_EQ(im.pixels.size(), size_t(kWidth) * kHeight * 2);
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const size_t at = 2 * (size_t(y) * kWidth + x);
                    // Samples are 16-bit little-endian and must equal knownValue for slice j
                    // exactly.
                    ASSERT_EQ(im.pixels[at] | im.pixels[at + 1] << 8, knownValue(j, x, y)) << x << "," << y;
                }
        }
    }
}

TEST(CbctImport, StreamsOfManyComponentsGiveOneSliceEach) {
    TempDir work;
    const auto shifted = [](uint32_t k, uint32_t x, uint32_t y) { return knownValue(k + 150, x, y); };
    // Two streams of 150 components each, the second shifted by 150, give slices 0 to 299 in files
    // numbered 1 to 300.
    const std::vector<std::vector<uint8_t>> streams = {encode(work, 150, knownValue),
                                                       encode(work, 150, shifted)};
    ASSERT_FALSE(streams[0].empty() || streams[1].empty()) << "opj_compress (libopenjp2-tools) is needed";
    Package pkg(buildPe(invFile({}, 2, streams), 130));
    fs::path folder;
    ASSERT_TRUE(vel::importCbctPackage(pkg.exe, folder));
    EXPECT_TRUE(fs::exists(folder / "slice_0300.dcm"));
    EXPECT_FALSE(fs::exists(folder / "slice_0301.dcm"));

    const vel::LoadResult loaded = vel::loadFiles({folder}, {}, {.recordRecent = false});
    const vel::LoadStats& stats = loaded.stats;
    const vel::SeriesList& series = loaded.series;
    ASSERT_EQ(stats.images, 300u);
    ASSERT_EQ(series.size(), 1u);
    // The checked slices lie at both ends of each stream, including the step from the first stream
    // to the second.
    for (uint32_t j : {0u, 149u, 150u, 299u}) {
        SCOPED_TRACE(j);
        const vel::DicomImage& im = series[0].images[j];
        EXPECT_EQ(im.instanceNumber, int32_t(j + 1));
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const size_t at = 2 * (size_t(y) * kWidth + x);
                ASSERT_EQ(im.pixels[at] | im.pixels[at + 1] << 8, knownValue(j, x, y)) << x << "," << y;
            }
    }
}

TEST(CbctImport, DecodesHighThroughputCodestreams) {
    TempDir work;
    const std::vector<std::vector<uint8_t>> streams = {encodeHt(work, 0), encodeHt(work, 1)};
    ASSERT_FALSE(streams[0].empty()) << "ojph_compress (openjph-tools) is needed";
    Package pkg(buildPe(invFile({}, 2, streams), 130));
    fs::path folder;
    ASSERT_TRUE(vel::importCbctPackage(pkg.exe, folder));
    for (uint32_t j = 0; j < 2; ++j) {
        vel::DicomImage im;
        ASSERT_TRUE(vel::readDicomFile(folder / ("slice_000" + std::to_string(j + 1) + ".dcm"), im));
        ASSERT_EQ(im.pixels.size(), size_t(kWidth) * kHeight * 2);
        for (uint32_t i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(im.pixels[2 * i] | im.pixels[2 * i + 1] << 8, knownValue(j, i % kWidth, i / kWidth))
                << j;
    }
}

TEST(CbctImport, ClampsSamplesToTwelveBits) {
    TempDir work;
    // A signed 16-bit stream: slice 0 holds -5 - x, all below 0, and slice 1 holds 5000 + x, all
    // above 4095.
    const auto signedStack = encode(
        work, 2,
        [](uint32_t k, uint32_t x, uint32_t) { return k == 0 ? -5 - int32_t(x) : 5000 + int32_t(x); }, true,
        16);
    Package pkg(buildPe(invFile({}, 2, {signedStack, encode(work, 1, knownValue)}), 130));
    fs::path folder;
    ASSERT_TRUE(vel::importCbctPackage(pkg.exe, folder));
    vel::DicomImage low, high;
    ASSERT_TRUE(vel::readDicomFile(folder / "slice_0001.dcm", low));
    ASSERT_TRUE(vel::readDicomFile(folder / "slice_0002.dcm", high));
    for (size_t i = 0; i < low.pixels.size(); i += 2) {
        // Negative samples become 0, and samples above 4095 become 4095.
        ASSERT_EQ(low.pixels[i] | low.pixels[i + 1] << 8, 0);
        ASSERT_EQ(high.pixels[i] | high.pixels[i + 1] << 8, 4095);
    }
}

TEST(CbctImport, RejectsPackagesThatAreNotVolumes) {
    TempDir work;
    const auto stacks = twoStacks(work);
    const auto good = encode(work, 2, knownValue);
    // Cut to 1000 bytes, below the 1024 the import requires.
    auto tiny = invFile({}, 2, stacks);
    tiny.resize(1000);
    auto noAppended = invFile({}, 2, stacks);
    // Overwrites the first "AppendedData" with a spelling that differs in the case of one letter.
    // The end of the literal minus 1 leaves out its NUL, and the iterator offset is turned into a
    // pointer into the vector's data.
    std::memcpy(std::search(noAppended.begin(), noAppended.end(), std::begin("AppendedData"),
                            std::end("AppendedData") - 1) -
                    noAppended.begin() + noAppended.data(),
                "AppendedDaTa", 12);
    struct Case {
        const char* name;
        std::vector<uint8_t> pe;
    };
    // Refused cases: counts of 1 and 5000, a second stream of two junk bytes, resource id 131,
    // type BLOB, and the INV data with no executable around it.
    const Case cases[] = {
        {"count 1", buildPe(invFile({}, 1, stacks), 130)},
        {"count 5000", buildPe(invFile({}, 5000, stacks), 130)},
        {"one decodable stream", buildPe(invFile({}, 2, {encode(work, 150, knownValue), {'x', 'y'}}), 130)},
        {"resource below 1024 bytes", buildPe(tiny, 130)},
        {"no AppendedData", buildPe(noAppended, 130)},
        {"other resource id", buildPe(invFile({}, 2, stacks), 131)},
        {"other resource type", buildPe(invFile({}, 2, stacks), 130, "BLOB")},
        {"not an executable", invFile({}, 2, stacks)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package pkg(c.pe);
        fs::path folder;
        EXPECT_FALSE(vel::importCbctPackage(pkg.exe, folder));
        // A refused import must leave no output folder, and loadFiles counts the package as one
        // failed item.
        EXPECT_FALSE(fs::exists(vel::cbctOutputFolder(pkg.exe)));
        const vel::LoadStats stats = vel::loadFiles({pkg.exe}, {}, {.recordRecent = false}).stats;
        EXPECT_EQ(stats.items, 1u);
        EXPECT_EQ(stats.failed, 1u);
    }
}

TEST(CbctImport, SecondImportReplacesTheFolder) {
    TempDir work;
    Package pkg(buildPe(invFile({}, 2, twoStacks(work)), 130));
    fs::path folder;
    ASSERT_TRUE(vel::importCbctPackage(pkg.exe, folder));
    // The same path now holds two one-component streams. Only their two slices may remain, so the
    // second import replaces the folder rather than merging into it.
    writeBytes(pkg.exe,
               buildPe(invFile({}, 2, {encode(work, 1, knownValue), encode(work, 1, knownValue)}), 130));
    ASSERT_TRUE(vel::importCbctPackage(pkg.exe, folder));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(InvHeader, ReadsValuesAndAppliesDefaults) {
    struct Case {
        const char* name;
        Header header;
        float spacing[3];
        const char* patient;
        const char* date;
    };
    // A z spacing of 0 becomes 0.2 while x and y are kept, and unreadable spacing sets all three
    // to 0.2. Each non-ASCII byte and the tab become a space, each dash in the date becomes 0, and
    // an empty name becomes ANONYMOUS while an empty date stays empty.
    const Case cases[] = {
        {"plain", {}, {0.25f, 0.3f, 0.5f}, "DOE^JANE", "20210304"},
        {"zero z spacing", {.spacing = "0.25 0.25 0"}, {0.25f, 0.25f, 0.2f}, "DOE^JANE", "20210304"},
        {"unreadable spacing", {.spacing = "abc"}, {0.2f, 0.2f, 0.2f}, "DOE^JANE", "20210304"},
        {"non-ASCII name", {.patient = "M\xc3\xbcller^A\tB"}, {0.25f, 0.3f, 0.5f}, "M  ller^A B", "20210304"},
        {"dashed date", {.date = "2021-03-04"}, {0.25f, 0.3f, 0.5f}, "DOE^JANE", "2021003004"},
        {"empty values", {.patient = "", .date = ""}, {0.25f, 0.3f, 0.5f}, "ANONYMOUS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The header comes from the INV text alone; with no streams, the count of 2 still adds two
        // zero words.
        const vel::InvHeader h = vel::readInvHeader(invFile(c.header, 2, {}));
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(h.spacing[i], c.spacing[i]);
        EXPECT_EQ(h.patientName, c.patient);
        EXPECT_EQ(h.studyDate, c.date);
        EXPECT_FLOAT_EQ(h.windowWidth, 3000.0f);
        EXPECT_FLOAT_EQ(h.windowLevel, 1500.0f);
    }
}

TEST(Codestream, LengthComesFromTheMarkerWalk) {
    // SOC, SIZ (short form with 38 bytes), SOT with Psot, data, EOC.
    std::vector<uint8_t> siz = {0xFF, 0x51, 0x00, 0x26};
    // SIZ with length 0x26 = 38 is 40 bytes with its marker. Xsiz, Ysiz and Csiz are big-endian,
    // so their low bytes sit at offsets 9, 13 and 39.
    siz.resize(4 + 36, 0);
    siz[9] = 12;  // Xsiz
    siz[13] = 10; // Ysiz
    siz[39] = 3;  // Csiz
    // Lsot 10, tile 0, Psot 16 in bytes 6 to 9, tile-part 0 of 1. Psot covers this 12-byte
    // segment, the SOD marker and two data bytes.
    const std::vector<uint8_t> sot = {0xFF, 0x90, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01};
    auto stream = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> s = {0xFF, 0x4F};
        s.insert(s.end(), siz.begin(), siz.end());
        s.insert(s.end(), tail.begin(), tail.end());
        return s;
    };
    std::vector<uint8_t> tilePart = sot;
    tilePart.insert(tilePart.end(), {0xFF, 0x93, 1, 2}); // 16 bytes: SOT segment, SOD, data
    auto withEoc = tilePart;
    // The FF 4F after EOC starts another stream and is not counted.
    withEoc.insert(withEoc.end(), {0xFF, 0xD9, 0xFF, 0x4F});
    auto psotZero = sot;
    // Psot 0 makes the tile-part run to the end of the data.
    psotZero[9] = 0;
    psotZero.insert(psotZero.end(), 20, 7);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t length;
    };
    // SOC plus SIZ make 42 bytes. The tile-part adds 16 and EOC 2 more, while Psot 0 covers the
    // 12-byte SOT and the 20 bytes after it.
    const Case cases[] = {
        {"tile-part then next stream", stream(tilePart), true, 42 + 16},
        {"EOC included", stream(withEoc), true, 42 + 18},
        {"Psot 0 takes the rest", stream(psotZero), true, 42 + 32},
        {"no SOC", {0xFF, 0x51, 0, 4, 0, 0}, false, 0},
        {"no marker where one is due", stream({0x12, 0x34}), false, 0},
        {"SOD before SOT", stream({0xFF, 0x93}), false, 0},
        {"segment length below 2", stream({0xFF, 0x52, 0x00, 0x01}), false, 0},
        {"segment past the end", stream({0xFF, 0x52, 0x00, 0x40, 1}), false, 0},
        {"Psot past the end", stream(sot), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::CodestreamInfo info;
        EXPECT_EQ(vel::measureCodestream(c.bytes, info), c.ok);
        if (c.ok) {
            EXPECT_EQ(info.length, c.length);
            // 12 × 10 samples in 3 components gives 360.
            EXPECT_EQ(info.samples, 12u * 10u * 3u);
        }
    }
}
