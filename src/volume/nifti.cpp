/*
 * Reads and writes NIfTI-1 single-file volumes of unsigned bytes. parseNifti inflates content that
 * starts with the gzip signature, checks the magic, header size, dimensions, datatype and voxel
 * offset, then copies exactly the grid's bytes; readNifti feeds it a whole file. encodeNifti
 * builds a 352-byte little-endian header with a scanner sform made from the spacing and appends
 * the data; writeNifti gzips the result and writes it atomically. Errors carry either fixed
 * NIfTI-field text or tableText strings looked up by key.
 */
#include "volume/nifti.h"

#include "dicom/atomic_file.h"
#include "dicom/byte_order.h"
#include "volume/gzip.h"
#include "volume/table_text.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vel {
namespace {

constexpr int32_t kSizeofHdr = 348;
constexpr int16_t kDatatypeUint8 = 2;
constexpr int16_t kBitpixUint8 = 8;
// The NIfTI xyzt_units code for millimetres.
constexpr uint8_t kUnitsMm = 2;
constexpr int16_t kSformScanner = 1;
// The largest value an int16 dim entry holds.
constexpr int32_t kMaxDim = 32767;

// Field offsets in the header.
constexpr size_t kOffDim = 40, kOffDatatype = 70, kOffBitpix = 72, kOffPixdim = 76, kOffVoxOffset = 108,
                 kOffSclSlope = 112, kOffSclInter = 116, kOffXyztUnits = 123, kOffQform = 252,
                 kOffSform = 254, kOffSrowX = 280, kOffMagic = 344;

// Little-endian; the caller ensures off plus the width lies inside b, which parseNifti does by
// requiring 352 bytes before any field read.
int16_t getI16(std::span<const uint8_t> b, size_t off) { return int16_t(getU16le(b.data() + off)); }
uint32_t getU32(std::span<const uint8_t> b, size_t off) { return getU32le(b.data() + off); }
// memcpy reinterprets the bits without violating aliasing rules.
float getF32(std::span<const uint8_t> b, size_t off) {
    const uint32_t u = getU32(b, off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Low byte first, matching getU16le on reading.
void putI16(std::vector<uint8_t>& b, size_t off, int16_t v) {
    b[off] = uint8_t(uint16_t(v));
    b[off + 1] = uint8_t(uint16_t(v) >> 8);
}
void putU32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + size_t(i)] = uint8_t(v >> (8 * i));
}
void putF32(std::vector<uint8_t>& b, size_t off, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(b, off, u);
}

// Header checks named by their NIfTI fields read the same in every language.
bool fail(std::string& error, const char* text) {
    error = text;
    return false;
}

bool failWith(std::string& error, const char* key) {
    error = tableText(key);
    return false;
}

// False when the file cannot be opened or a read error occurs; an empty file gives empty content,
// which parseNifti rejects.
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

bool parseNifti(std::span<const uint8_t> content, NiftiHeader& header, std::vector<uint8_t>& data,
                std::string& error) {
    if (content.size() < 2) return failWith(error, "niftiUnreadable");
    std::vector<uint8_t> inflated;
    // The gzip signature. inflated is declared outside the branch because content then views its
    // buffer and must not outlive it.
    if (content[0] == 0x1F && content[1] == 0x8B) {
        auto out = gunzipBytes(content);
        if (!out) return failWith(error, "gzipUnpackFail");
        inflated = std::move(*out);
        content = inflated;
    }
    if (content.size() < kNiftiHeaderBytes) return failWith(error, "niftiShort");
    // Accepts either single-file or header-only magic, comparing only the first three bytes.
    if (std::memcmp(content.data() + kOffMagic, "n+1", 3) != 0 &&
        std::memcmp(content.data() + kOffMagic, "ni1", 3) != 0)
        return failWith(error, "niftiNoMagic");
    // Read little-endian, so a big-endian file fails here.
    if (getU32(content, 0) != uint32_t(kSizeofHdr)) return fail(error, "NIfTI: sizeof_hdr != 348");
    // Only dim[1] to dim[3] are read; any higher dimensions are ignored.
    if (getI16(content, kOffDim) < 3) return fail(error, "NIfTI: dim[0] < 3");
    const int16_t x = getI16(content, kOffDim + 2), y = getI16(content, kOffDim + 4),
                  z = getI16(content, kOffDim + 6);
    if (x <= 0 || y <= 0 || z <= 0) return failWith(error, "niftiEmptyDim");
    // Only uint8 data is accepted; bitpix is not checked.
    if (getI16(content, kOffDatatype) != kDatatypeUint8) return failWith(error, "niftiDatatype");
    const float voxOffset = getF32(content, kOffVoxOffset);
    const uint64_t count = uint64_t(x) * uint64_t(y) * uint64_t(z);
    // Compared as floats first: a NaN or huge offset must not reach the integer conversion.
    if (!(voxOffset >= 1.0f) || !(voxOffset <= float(content.size())))
        return failWith(error, "niftiVoxOffset");
    // start ≤ size here, and count ≤ 32767³, so the uint64 sum cannot overflow. E.g. an offset of
    // 352 with 10×10×10 voxels needs at least 1352 bytes.
    const uint64_t start = uint64_t(voxOffset);
    if (start + count > content.size()) return failWith(error, "niftiVoxOffset");

    header.sizeX = x;
    header.sizeY = y;
    header.sizeZ = z;
    // pixdim[1] to pixdim[3]; their values are not checked.
    header.spacingX = getF32(content, kOffPixdim + 4);
    header.spacingY = getF32(content, kOffPixdim + 8);
    header.spacingZ = getF32(content, kOffPixdim + 12);
    // Only count bytes are copied; any trailing bytes are ignored.
    data.assign(content.begin() + std::ptrdiff_t(start), content.begin() + std::ptrdiff_t(start + count));
    return true;
}

bool readNifti(const std::filesystem::path& path, NiftiHeader& header, std::vector<uint8_t>& data,
               std::string& error) {
    std::vector<uint8_t> content;
    if (!readWholeFile(path, content)) return failWith(error, "niftiUnreadable");
    return parseNifti(content, header, data, error);
}

bool encodeNifti(const NiftiHeader& h, std::span<const uint8_t> data, std::vector<uint8_t>& out,
                 std::string& error) {
    if (h.sizeX <= 0 || h.sizeY <= 0 || h.sizeZ <= 0 ||
        data.size() != uint64_t(h.sizeX) * uint64_t(h.sizeY) * uint64_t(h.sizeZ))
        return failWith(error, "niftiDataSize");
    // dim[] holds int16: a larger grid cannot be described, and a wrapped size would corrupt the file.
    if (h.sizeX > kMaxDim || h.sizeY > kMaxDim || h.sizeZ > kMaxDim) return failWith(error, "niftiTooLarge");
    // Zero-filled, so fields not set stay 0, including the extension flag in bytes 348 to 351.
    out.assign(kNiftiHeaderBytes, 0);
    putU32(out, 0, kSizeofHdr);
    putI16(out, kOffDim, 3);
    putI16(out, kOffDim + 2, int16_t(h.sizeX));
    putI16(out, kOffDim + 4, int16_t(h.sizeY));
    putI16(out, kOffDim + 6, int16_t(h.sizeZ));
    putI16(out, kOffDatatype, kDatatypeUint8);
    putI16(out, kOffBitpix, kBitpixUint8);
    putF32(out, kOffPixdim + 4, h.spacingX);
    putF32(out, kOffPixdim + 8, h.spacingY);
    putF32(out, kOffPixdim + 12, h.spacingZ);
    // The data starts right after the 352 header bytes.
    putF32(out, kOffVoxOffset, float(kNiftiHeaderBytes));
    putF32(out, kOffSclSlope, 1.0f);
    putF32(out, kOffSclInter, 0.0f);
    out[kOffXyztUnits] = kUnitsMm;
    putI16(out, kOffQform, 0);
    putI16(out, kOffSform, kSformScanner);
    // A diagonal affine: srow_x[0], srow_y[1] and srow_z[2] get the spacing, and translations stay
    // 0.
    putF32(out, kOffSrowX, h.spacingX);
    putF32(out, kOffSrowX + 16 + 4, h.spacingY);
    putF32(out, kOffSrowX + 32 + 8, h.spacingZ);
    // Copies four bytes including the terminating NUL, filling magic[3].
    std::memcpy(out.data() + kOffMagic, "n+1", 4);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

bool writeNifti(const std::filesystem::path& path, const NiftiHeader& header, std::span<const uint8_t> data,
                std::string& error) {
    std::vector<uint8_t> raw;
    if (!encodeNifti(header, data, raw, error)) return false;
    const auto packed = gzipBytes(raw);
    if (!packed) return failWith(error, "gzipPackFail");
    if (!writeFileAtomically(path, *packed)) return failWith(error, "fileNotWritten");
    return true;
}

} // namespace vel
