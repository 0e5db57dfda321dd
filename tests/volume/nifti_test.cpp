/*
 * Tests mask export and import in NIfTI-1 form and the gzip layer under it. The fixture builds a
 * small synthetic volume with a bound mask inside a fresh temporary directory. Round-trip tests
 * write a mask with writeMaskNifti, clear it and read it back with importMaskNifti under the same
 * orientation flags. Other tests inspect the written bytes directly, exchange files with external
 * tools (Python nibabel and nifti_tool), feed hand-patched headers to parseNifti to check each
 * refusal message, and check that failed writes leave an existing file untouched.
 */
#include "shell_output.h"
#include "synthetic_series.h"
#include "temp_dir.h"
#include "test_data.h"
#include "volume/gzip.h"
#include "volume/mask_nifti.h"
#include "volume/nifti.h"
#include "volume/volume_build.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sys/resource.h>

using namespace vel;
using namespace volume_test;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary directory, and the volume, mask and view start empty until
// makeVolume fills them.
class NiftiTest : public ::testing::Test {
  protected:
    // Joins a file name onto the test's temporary directory.
    fs::path path(const std::string& name) const { return dir_ / name; }

    // A 6x5x4 volume (spacing 0.5, 0.75, 2) with a bound mask.
    void makeVolume(float normalZ = 1, float columnCosineY = 1) {
        // The shape gives 6 × 5 × 4 = 120 voxels, which is the data size several tests below
        // expect.
        SeriesShape shape;
        shape.columns = 6;
        shape.rows = 5;
        shape.slices = 4;
        shape.normalZ = normalZ;
        shape.columnCosineY = columnCosineY;
        std::string msg;
        const Series series = makeSeries(shape, voxelId);
        // Every later step depends on the mask being bound to this volume, so a failed build stops
        // the test here.
        ASSERT_TRUE(buildVolume(volume_, mask_, view_, series, 0, 1, msg));
        ownVoxels(volume_); // the series goes here
    }

    // tmp_ is declared before dir_ so the directory exists before dir_ is initialised from it;
    // reordering these members would read an unconstructed TempDir.
    testing_support::TempDir tmp_{"veldor-nifti"};
    const fs::path dir_ = tmp_.path();
    Volume volume_;
    Mask mask_;
    MprView view_;
};

// Reads the whole file as bytes; a missing file gives an empty vector.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the file with exactly these bytes.
void writeAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads a little-endian int16 at off, which is how NIfTI-1 header fields are stored in the files
// these tests produce.
int16_t i16(const std::vector<uint8_t>& b, size_t off) { return int16_t(b[off] | b[off + 1] << 8); }
// Reads four bytes as a float in host byte order.
float f32(const std::vector<uint8_t>& b, size_t off) {
    float f;
    std::memcpy(&f, b.data() + off, 4);
    return f;
}

// An uncompressed single-file header and data as another tool might write them.
std::vector<uint8_t> plainNifti(int dims, int16_t x, int16_t y, int16_t z, int16_t t, float voxOffset) {
    std::vector<uint8_t> raw;
    std::string error;
    // Starts from our own encoder's output, with every voxel set to 7, and then patches fields to
    // look like another writer's file.
    EXPECT_TRUE(encodeNifti({x, y, z, 1, 1, 1}, std::vector<uint8_t>(size_t(x) * y * z, 7), raw, error));
    // Offset 40 is dim[0], the dimension count.
    raw[40] = uint8_t(dims);
    // Offset 48 is dim[4], the number of volumes.
    raw[48] = uint8_t(t);
    std::memcpy(raw.data() + 108, &voxOffset, 4);
    // With vox_offset 348 the four extension bytes at 348–351 are removed, so the data starts
    // right after the header.
    if (voxOffset == 348.0f) raw.erase(raw.begin() + 348, raw.begin() + 352);
    // Pads or trims so the data is exactly x·y·z·t bytes after vox_offset. For example, (4, 6, 5,
    // 4, 2, 352) gives 352 + 240 bytes.
    raw.resize(size_t(voxOffset) + size_t(x) * y * z * t, 7);
    return raw;
}

} // namespace

TEST_F(NiftiTest, WrittenMaskReadsBackIdentically) {
    // Runs once with the default orientation and once with both the slice normal and the column
    // cosine reversed, so the flags from niftiFlagsForVolume are tested in both directions.
    for (auto [normalZ, cosY] : {std::pair{1.0f, 1.0f}, {-1.0f, -1.0f}}) {
        makeVolume(normalZ, cosY);
        paintSphere(mask_, volume_, 1, 1, 1, 1, 1);
        // The count is raised by hand because the value is written straight into the bytes.
        mask_.bytes[mask_.index(5, 4, 3)] = 9; // imported values survive unchanged
        ++mask_.count;
        const MaskBytes painted = mask_.bytes;
        std::string error;
        ASSERT_TRUE(writeMaskNifti(path("m.nii.gz"), mask_, volume_, niftiFlagsForVolume(volume_), error))
            << error;
        clearMask(mask_);
        ASSERT_TRUE(importMaskNifti(path("m.nii.gz"), mask_, volume_, niftiFlagsForVolume(volume_), error))
            << error;
        EXPECT_EQ(mask_.bytes, painted);
        // The radius-1 sphere covers 7 voxels, plus the one voxel holding 9, gives 8, so import
        // recounts nonzero voxels whatever their value.
        EXPECT_EQ(mask_.count, 8u);
    }
}

TEST_F(NiftiTest, FileHoldsTheHeaderAndFlippedVoxels) {
    makeVolume();
    mask_.bytes[mask_.index(0, 0, 0)] = 1;
    mask_.count = 1;
    std::string error;
    // The name has no .gz, but the checks below show the output is gzip-compressed anyway.
    ASSERT_TRUE(writeMaskNifti(path("m.nii"), mask_, volume_, niftiFlagsForVolume(volume_), error));
    const std::vector<uint8_t> file = readAll(path("m.nii"));
    // The writer must produce this fixed member header byte for byte.
    const uint8_t gzipHeader[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0xFF};
    ASSERT_GT(file.size(), 10u);
    EXPECT_EQ(std::memcmp(file.data(), gzipHeader, 10), 0);
    const auto raw = gunzipBytes(file);
    ASSERT_TRUE(raw);
    // 352 bytes of header and extension padding, then 6·5·4 = 120 one-byte voxels.
    ASSERT_EQ(raw->size(), 352u + 120u);
    const std::vector<uint8_t>& h = *raw;
    // Offsets follow the NIfTI-1 layout: sizeof_hdr, dim[0..3], datatype and bitpix, pixdim[1..3],
    // vox_offset, scl_slope, xyzt_units, sform_code, the diagonal of the three srow rows, and the
    // magic.
    EXPECT_EQ(i16(h, 0), 348);
    EXPECT_EQ(i16(h, 40), 3);
    EXPECT_EQ(i16(h, 42), 6);
    EXPECT_EQ(i16(h, 44), 5);
    EXPECT_EQ(i16(h, 46), 4);
    EXPECT_EQ(i16(h, 70), 2);
    EXPECT_EQ(i16(h, 72), 8);
    EXPECT_FLOAT_EQ(f32(h, 80), 0.5f);
    EXPECT_FLOAT_EQ(f32(h, 84), 0.75f);
    EXPECT_FLOAT_EQ(f32(h, 88), 2.0f);
    EXPECT_FLOAT_EQ(f32(h, 108), 352.0f);
    EXPECT_FLOAT_EQ(f32(h, 112), 1.0f);
    EXPECT_EQ(h[123], 2);
    EXPECT_EQ(i16(h, 254), 1);
    EXPECT_FLOAT_EQ(f32(h, 280), 0.5f);
    EXPECT_FLOAT_EQ(f32(h, 300), 0.75f);
    EXPECT_FLOAT_EQ(f32(h, 320), 2.0f);
    // After this, mask voxel (0, 0, 0) is expected at file column 5, row 4, slice 0, which is data
    // byte 5 + 6·4 = 29.
    EXPECT_EQ(std::memcmp(h.data() + 344, "n+1\0", 4), 0);
    // Flags (true, true, false) on an ordinary axial volume: columns and rows mirrored.
    EXPECT_EQ(h[352 + 5 + 6 * 4], 1);
}

// Needs /usr/bin/python3 with nibabel and numpy, and nifti_tool on PATH. stderr is folded into the
// captured output so an import or tool failure shows up in the compared text.
TEST_F(NiftiTest, NibabelAndNiftiToolReadOurMask) {
    makeVolume();
    paintSphere(mask_, volume_, 2, 2, 2, 1, 1);
    std::string error;
    const fs::path file = path("mask.nii.gz");
    ASSERT_TRUE(writeMaskNifti(file, mask_, volume_, niftiFlagsForVolume(volume_), error)) << error;
    const std::string py = testing_support::commandOutput(
        "/usr/bin/python3 -c \"import nibabel as nb, numpy as np; i = nb.load('" + file.string() +
        "'); d = np.asanyarray(i.dataobj); print(d.shape, d.dtype, " +
        "tuple(float(z) for z in i.header.get_zooms()), int(d.sum()))\" 2>&1");
    // The sum 7 is the seven voxels of the radius-1 sphere, each stored as 1.
    EXPECT_EQ(py, "(6, 5, 4) uint8 (0.5, 0.75, 2.0) 7\n");
    const std::string tool = testing_support::commandOutput(
        "nifti_tool -disp_hdr -field dim -field datatype -field pixdim -infiles '" + file.string() +
        "' 2>&1");
    // Matches nifti_tool's display line for the field: name, offset, count, then values.
    EXPECT_NE(tool.find("dim                   40      8    3 6 5 4 0 0 0 0\n"), std::string::npos) << tool;
    EXPECT_NE(tool.find("datatype              70      1    2\n"), std::string::npos) << tool;
    EXPECT_NE(tool.find("pixdim                76      8    0.0 0.5 0.75 2.0 "), std::string::npos) << tool;
    const std::string checks = testing_support::commandOutput("nifti_tool -check_hdr -check_nim -infiles '" +
                                                              file.string() + "' 2>&1");
    EXPECT_NE(checks.find("header IS GOOD"), std::string::npos) << checks;
    EXPECT_NE(checks.find("nifti_image IS GOOD"), std::string::npos) << checks;
}

// With columns and rows mirrored, file x maps to 5 − x and file y to 4 − y. So file (0, 0, 0)
// becomes mask (5, 4, 0), and file (1, 0, 0) with value 4 becomes mask (4, 4, 0).
TEST_F(NiftiTest, ImportsAUint8FileWrittenByNibabel) {
    makeVolume();
    const fs::path file = path("nb.nii.gz");
    // Voxel (i, j, k) = 1 only at file (0, 0, 0), which is mask (5, 4, 0) with the volume's flags.
    const std::string py = testing_support::commandOutput(
        "/usr/bin/python3 -c \"import nibabel as nb, numpy as np; d = np.zeros((6, 5, 4), "
        "np.uint8); d[0, 0, 0] = 1; d[1, 0, 0] = 4; nb.save(nb.Nifti1Image(d, np.eye(4)), '" +
        file.string() + "')\" 2>&1");
    // An empty string means the script printed nothing, so the save succeeded.
    ASSERT_EQ(py, "");
    std::string error;
    ASSERT_TRUE(importMaskNifti(file, mask_, volume_, niftiFlagsForVolume(volume_), error)) << error;
    EXPECT_EQ(mask_.count, 2u);
    EXPECT_TRUE(maskAt(mask_, 5, 4, 0));
    EXPECT_EQ(mask_.bytes[mask_.index(4, 4, 0)], 4);
}

TEST_F(NiftiTest, AcceptsPlainShortHeaderAnd4DFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"uncompressed .nii", plainNifti(3, 6, 5, 4, 1, 352)},
        {"vox_offset 348 without extension bytes", plainNifti(3, 6, 5, 4, 1, 348)},
        {"4D with two volumes", plainNifti(4, 6, 5, 4, 2, 352)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NiftiHeader h;
        std::vector<uint8_t> data;
        std::string error;
        ASSERT_TRUE(parseNifti(c.bytes, h, data, error)) << error;
        EXPECT_EQ(h.sizeX, 6);
        EXPECT_EQ(h.sizeZ, 4);
        // Only the first volume comes back, even for the 4D file that holds 240 data bytes.
        EXPECT_EQ(data.size(), 120u);
    }
}

TEST_F(NiftiTest, RefusalsGiveTheirMessages) {
    const std::vector<uint8_t> good = plainNifti(3, 6, 5, 4, 1, 352);
    // Copies the good file and overwrites bytes starting at off with patch, so each case changes
    // one header field.
    auto with = [&](size_t off, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + std::ptrdiff_t(off));
        return b;
    };
    std::vector<uint8_t> gz = *gzipBytes(good);
    // The gzip trailer ends with a little-endian 32-bit uncompressed size. Here that is 472, which
    // fits in the two low bytes, so rewriting those two makes it read 100.
    std::vector<uint8_t> smallTrailer = gz;
    smallTrailer[smallTrailer.size() - 4] = 100; // claims 100 bytes, holds 472
    smallTrailer[smallTrailer.size() - 3] = 0;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Worked patches: 348 written big-endian is 00 00 01 5C, which a little-endian reader sees as
    // a different size. FF FF in dim[3] is −1 as int16. A null message marks a case that must
    // parse.
    const Case cases[] = {
        {"one byte", {0x1F}, "файл не читается или слишком мал"},
        {"broken gzip", {0x1F, 0x8B, 0x08, 0, 1, 2, 3}, "gzip: не удалось распаковать"},
        {"gzip trailer smaller than the content", smallTrailer, "gzip: не удалось распаковать"},
        {"short file", std::vector<uint8_t>(good.begin(), good.begin() + 351), "NIfTI: файл короче 352 байт"},
        {"no magic", with(344, {'n', '+', '2'}), "NIfTI: нет magic n+1/ni1"},
        {"big-endian header", with(0, {0, 0, 1, 0x5C}), "NIfTI: sizeof_hdr != 348"},
        {"two dimensions", with(40, {2, 0}), "NIfTI: dim[0] < 3"},
        {"zero rows", with(44, {0, 0}), "NIfTI: пустые dim"},
        {"negative slices", with(46, {0xFF, 0xFF}), "NIfTI: пустые dim"},
        {"int16 data", with(70, {4, 0}), "NIfTI: поддерживается только datatype 2 (uint8)"},
        {"data past the end", with(108, {0, 0x80, 0xB0, 0x43}), "NIfTI: vox_offset вне файла"}, // 353.0
        {"vox_offset zero", with(108, {0, 0, 0, 0}), "NIfTI: vox_offset вне файла"},
        {"vox_offset NaN", with(108, {0, 0, 0xC0, 0x7F}), "NIfTI: vox_offset вне файла"},
        {"two-file header", with(344, {'n', 'i', '1'}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NiftiHeader h;
        std::vector<uint8_t> data;
        std::string error;
        const bool ok = parseNifti(c.bytes, h, data, error);
        if (!c.message) {
            EXPECT_TRUE(ok) << error; // "ni1" with the data in the file is read like "n+1"
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, c.message);
    }
}

// The file has 30 slices and the volume 29, so only the slice count differs.
TEST_F(NiftiTest, ImportRefusesAnotherSizeAndKeepsTheMask) {
    const fs::path file = path("other.nii.gz");
    std::string error;
    ASSERT_TRUE(writeNifti(file, {64, 64, 30, 1, 1, 1}, std::vector<uint8_t>(64u * 64u * 30u, 0), error));
    Volume volume;
    volume.sizeX = 64;
    volume.sizeY = 64;
    volume.sizeZ = 29;
    Mask mask;
    // A marker value: if import changed the mask before refusing, this field would no longer be 3.
    mask.sizeX = 3; // not touched by a failed import
    EXPECT_FALSE(importMaskNifti(file, mask, volume, niftiFlagsForVolume(volume), error));
    EXPECT_EQ(error, "размер маски 64×64×30 не совпал с серией 64×64×29");
    EXPECT_EQ(mask.sizeX, 3);
    // A missing file gives the same message as a file too small to read.
    EXPECT_FALSE(importMaskNifti(path("missing.nii.gz"), mask, volume, {}, error));
    EXPECT_EQ(error, "файл не читается или слишком мал");
}

// An empty mask must fail before the target is opened, so the three bytes already there stay as
// they were.
TEST_F(NiftiTest, EmptyMaskIsNotWritten) {
    makeVolume();
    writeAll(path("old.nii.gz"), {1, 2, 3});
    std::string error;
    EXPECT_FALSE(writeMaskNifti(path("old.nii.gz"), mask_, volume_, niftiFlagsForVolume(volume_), error));
    EXPECT_EQ(error, "маска пуста");
    EXPECT_EQ(readAll(path("old.nii.gz")), (std::vector<uint8_t>{1, 2, 3}));
    // 2·2·2 = 8 voxels are needed, but only 7 bytes are given.
    EXPECT_FALSE(writeNifti(path("x.nii.gz"), {2, 2, 2, 1, 1, 1}, std::vector<uint8_t>(7), error));
    EXPECT_EQ(error, "NIfTI: размер данных не совпал с dim");
}

// Covers a write that fails partway through.
TEST_F(NiftiTest, FailedWriteLeavesTheExistingFileAsItWas) {
    makeVolume();
    paintSphere(mask_, volume_, 2, 2, 2, 1, 1);
    writeAll(path("keep.nii.gz"), {1, 2, 3});
    // A file-size limit below the compressed mask makes the write fail part-way.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 40;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    std::string error;
    const bool ok = writeMaskNifti(path("keep.nii.gz"), mask_, volume_, niftiFlagsForVolume(volume_), error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "файл не записан");
    EXPECT_EQ(readAll(path("keep.nii.gz")), (std::vector<uint8_t>{1, 2, 3}));
    // keep.nii.gz must be the only entry left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1); // no temporary left
}

// The 100000 identical bytes compress to a short stream, so the size fields checked below are far
// from the real content size.
TEST(Gzip, ReadsMembersWithOptionalHeaderFieldsAndUnknownSize) {
    const std::vector<uint8_t> text(100000, 'a');
    std::vector<uint8_t> gz = *gzipBytes(text);
    EXPECT_EQ(*gunzipBytes(gz), text);
    // FEXTRA, FNAME, FCOMMENT and FHCRC inserted after the fixed header.
    std::vector<uint8_t> rich(gz.begin(), gz.begin() + 10);
    // Sets the FHCRC, FEXTRA, FNAME and FCOMMENT flag bits.
    rich[3] = 0x1E;
    // Supplies each optional field in gzip order: the two-byte extra length and its bytes, a
    // zero-terminated name, a zero-terminated comment, then two header CRC bytes.
    for (int b : {2, 0, int('x'), int('y'), int('n'), 0, int('c'), 0, 0xAB, 0xCD}) rich.push_back(uint8_t(b));
    rich.insert(rich.end(), gz.begin() + 10, gz.end());
    EXPECT_EQ(*gunzipBytes(rich), text);
    // A trailer of size 0 makes the reader guess the size.
    std::fill(gz.end() - 4, gz.end(), 0);
    EXPECT_EQ(*gunzipBytes(gz), text);
    // A size claim no deflate stream can reach is refused before allocating it.
    std::fill(gz.end() - 4, gz.end(), 0xFF);
    EXPECT_FALSE(gunzipBytes(gz));
}
