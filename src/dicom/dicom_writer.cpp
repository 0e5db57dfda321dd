/*
 * Encodes one 16-bit CT slice as a Part-10 file. encodeDicomSlice rejects slices whose size and
 * pixel count disagree, writes the file meta for CT Image Storage in Explicit VR Little Endian and
 * appends the dataset in ascending tag order through ElementWriter. Position, slice location and
 * instance number follow from sliceIndex and spacingZ. writeDicomSlice hands the finished bytes to
 * writeFileAtomically.
 */
#include "dicom/dicom_writer.h"

#include "dicom/atomic_file.h"
#include "dicom/element_writer.h"
#include "dicom/uids.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vel {

namespace {

constexpr size_t kReserve = 329728;
constexpr size_t kPersonNameMax = 64;
constexpr size_t kLongStringMax = 64;

std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[96];
    // Output longer than 95 characters is cut off; the length is clamped to the buffer, and a
    // negative return gives an empty string.
    const int n = std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return std::string(buf, n > 0 ? std::min<size_t>(size_t(n), sizeof buf - 1) : 0);
}

bool consistent(const DicomSlice& s) {
    // Rows and columns are written as US, so each must fit in 16 bits.
    if (s.width <= 0 || s.height <= 0 || s.width > 0xFFFF || s.height > 0xFFFF) return false;
    const uint64_t count = uint64_t(s.width) * uint64_t(s.height);
    // Pixel data is written as OW of count * 2 bytes, which must fit a 32-bit length below the
    // undefined-length value.
    return s.pixels.size() == count && count * 2 <= 0xFFFFFFFEull;
}

// The fixed CT attributes, plus the empty type-2 elements and the Image Type that the CT Image IOD
// requires, so that validators accept the files.
void encodeDataset(std::vector<uint8_t>& out, const DicomSlice& s) {
    ElementWriter e(out);
    // sliceIndex 3 with spacingZ 2.5 gives 7.5, written as "0.0000\0.0000\7.5000" for the position
    // and "7.5000" for the slice location.
    const float position = float(s.sliceIndex) * s.spacingZ;
    const std::string_view name = std::string_view(s.patientName).substr(0, kPersonNameMax);
    e.text(0x0008, 0x0005, "CS", "ISO_IR 100");
    e.text(0x0008, 0x0008, "CS", "DERIVED\\SECONDARY\\AXIAL");
    e.text(0x0008, 0x0016, "UI", kCtImageStorage);
    e.text(0x0008, 0x0018, "UI", s.sopInstanceUid);
    e.text(0x0008, 0x0020, "DA", s.studyDate.empty() ? std::string_view("19000101") : s.studyDate);
    e.text(0x0008, 0x0030, "TM", "");
    e.text(0x0008, 0x0050, "SH", "");
    e.text(0x0008, 0x0060, "CS", "CT");
    e.text(0x0008, 0x0070, "LO", "");
    e.text(0x0008, 0x0090, "PN", "");
    e.text(0x0008, 0x103E, "LO", std::string_view(s.seriesDescription).substr(0, kLongStringMax));
    e.text(0x0010, 0x0010, "PN", name);
    e.text(0x0010, 0x0020, "LO", "ANONYMIZED");
    e.text(0x0010, 0x0030, "DA", "");
    e.text(0x0010, 0x0040, "CS", "");
    e.text(0x0018, 0x0050, "DS", format("%.4f", s.spacingZ));
    e.text(0x0018, 0x0060, "DS", "");
    e.text(0x0018, 0x5100, "CS", "");
    e.text(0x0020, 0x000D, "UI", s.studyUid);
    e.text(0x0020, 0x000E, "UI", s.seriesUid);
    e.text(0x0020, 0x0010, "SH", "");
    e.text(0x0020, 0x0011, "IS", "");
    e.text(0x0020, 0x0012, "IS", "");
    // Instance numbers are 1-based, so slice 0 becomes "1".
    e.text(0x0020, 0x0013, "IS", std::to_string(s.sliceIndex + 1));
    e.text(0x0020, 0x0032, "DS", format("0.0000\\0.0000\\%.4f", position));
    e.text(0x0020, 0x0037, "DS", "1.0000\\0.0000\\0.0000\\0.0000\\1.0000\\0.0000");
    e.text(0x0020, 0x0052, "UI", s.frameOfReferenceUid);
    e.text(0x0020, 0x0060, "CS", "");
    e.text(0x0020, 0x1040, "LO", "");
    e.text(0x0020, 0x1041, "DS", format("%.4f", position));
    e.us(0x0028, 0x0002, 1);
    e.text(0x0028, 0x0004, "CS", "MONOCHROME2");
    e.us(0x0028, 0x0010, uint16_t(s.height));
    e.us(0x0028, 0x0011, uint16_t(s.width));
    // Pixel spacing lists the row spacing first, so Y comes before X.
    e.text(0x0028, 0x0030, "DS", format("%.4f\\%.4f", s.spacingY, s.spacingX));
    e.us(0x0028, 0x0100, 16);
    e.us(0x0028, 0x0101, 12);
    e.us(0x0028, 0x0102, 11);
    e.us(0x0028, 0x0103, 0);
    e.text(0x0028, 0x1050, "DS", format("%.1f", s.windowLevel));
    e.text(0x0028, 0x1051, "DS", format("%.1f", s.windowWidth));
    // Intercept -1000 with slope 1 maps a stored 0 to -1000.
    e.text(0x0028, 0x1052, "DS", "-1000");
    e.text(0x0028, 0x1053, "DS", "1");
    e.ow(0x7FE0, 0x0010, s.pixels);
}

} // namespace

std::vector<uint8_t> encodeDicomSlice(const DicomSlice& slice) {
    if (!consistent(slice)) return {};
    std::vector<uint8_t> out = encodeFileMeta(kCtImageStorage, slice.sopInstanceUid, kExplicitVrLittleEndian);
    // A 512 x 512 slice needs 524288 pixel bytes + 4096 = 528384, more than kReserve, so the
    // larger value is reserved.
    out.reserve(std::max(kReserve, slice.pixels.size() * 2 + 4096));
    encodeDataset(out, slice);
    return out;
}

bool writeDicomSlice(const std::filesystem::path& path, const DicomSlice& slice) {
    const std::vector<uint8_t> bytes = encodeDicomSlice(slice);
    // Empty bytes mean an inconsistent slice, and nothing is written then.
    return !bytes.empty() && writeFileAtomically(path, bytes);
}

} // namespace vel
