/*
 * Encodes one greyscale record as a Part-10 file. consistent() first rejects records it cannot
 * describe, encodeFileMeta writes the meta group, and encodeDataset appends the dataset through
 * ElementWriter in ascending tag order, ending with Pixel Data. writeSecondaryCapture passes the
 * finished bytes to writeFileAtomically, so no file is touched when encoding refuses the image.
 */
#include "dicom/secondary_capture.h"

#include "dicom/atomic_file.h"
#include "dicom/byte_order.h"
#include "dicom/element_writer.h"
#include "dicom/uids.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vel {

namespace {

constexpr std::string_view kSecondaryCaptureStorage = "1.2.840.10008.5.1.4.1.1.7";
constexpr size_t kLongStringMax = 64;

// Six significant digits, in fixed or exponent form, whichever is shorter: 40.0 gives "40" and
// 1234567.0 gives "1.23457e+06".
std::string decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Text without trailing NUL or space padding.
std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.back() == '\0' || v.back() == ' ')) v.remove_suffix(1);
    return v;
}

bool printableAscii(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Rows and columns must fit the 16-bit US elements, and the buffer must hold exactly one frame. A
// value length above 0xFFFFFFFE cannot be written, because 0xFFFFFFFF marks an undefined length.
bool consistent(const DicomImage& im) {
    return !im.isColor && (im.bitsAllocated == 8 || im.bitsAllocated == 16) && im.rows > 0 &&
           im.columns > 0 && im.rows <= 0xFFFF && im.columns <= 0xFFFF &&
           im.pixels.size() == im.frameBytes() && im.pixels.size() <= 0xFFFFFFFEull;
}

void encodeDataset(std::vector<uint8_t>& out, const DicomImage& im, const CaptureIdentity& id) {
    ElementWriter e(out);
    const std::string_view modality = trimmed(im.modality);
    const std::string_view name = trimmed(im.patientName);
    e.text(0x0008, 0x0008, "CS", "DERIVED\\SECONDARY");
    e.text(0x0008, 0x0016, "UI", kSecondaryCaptureStorage);
    e.text(0x0008, 0x0018, "UI", id.sopInstanceUid);
    e.text(0x0008, 0x0020, "DA", "");
    e.text(0x0008, 0x0030, "TM", "");
    e.text(0x0008, 0x0050, "SH", "");
    // A modality that is empty after trimming, or not printable, becomes OT; a padded "CT  " is
    // written as "CT".
    e.text(0x0008, 0x0060, "CS", modality.empty() || !printableAscii(modality) ? "OT" : modality);
    e.text(0x0008, 0x0064, "CS", "WSD");
    e.text(0x0008, 0x0090, "PN", "");
    // Both texts are cut by bytes to the 64 characters of an LO or PN value. A name with any byte
    // outside 0x20-0x7E is written empty instead.
    e.text(0x0008, 0x103E, "LO", std::string_view(id.seriesDescription).substr(0, kLongStringMax));
    e.text(0x0010, 0x0010, "PN", printableAscii(name) ? name.substr(0, kLongStringMax) : "");
    e.text(0x0010, 0x0020, "LO", "");
    e.text(0x0010, 0x0030, "DA", "");
    e.text(0x0010, 0x0040, "CS", "");
    e.text(0x0020, 0x000D, "UI", id.studyUid);
    e.text(0x0020, 0x000E, "UI", id.seriesUid);
    e.text(0x0020, 0x0010, "SH", "");
    e.text(0x0020, 0x0011, "IS", std::to_string(id.seriesNumber));
    e.text(0x0020, 0x0013, "IS", std::to_string(id.instanceNumber));
    e.text(0x0020, 0x0020, "CS", "");
    e.text(0x0020, 0x0060, "CS", "");
    e.us(0x0028, 0x0002, 1);
    e.text(0x0028, 0x0004, "CS", im.monochrome1 ? "MONOCHROME1" : "MONOCHROME2");
    e.us(0x0028, 0x0010, uint16_t(im.rows));
    e.us(0x0028, 0x0011, uint16_t(im.columns));
    e.us(0x0028, 0x0100, im.bitsAllocated);
    e.us(0x0028, 0x0101, im.bitsAllocated);
    // Bits stored equals bits allocated, so the high bit is the top one: 16 gives 15, and 8 gives
    // 7.
    e.us(0x0028, 0x0102, uint16_t(im.bitsAllocated - 1));
    e.us(0x0028, 0x0103, im.pixelSigned ? 1 : 0);
    e.text(0x0028, 0x1050, "DS", decimal(im.windowCenter));
    // A width below 1, such as 0, is written as 1.
    e.text(0x0028, 0x1051, "DS", decimal(std::max(1.0f, im.windowWidth)));
    e.text(0x0028, 0x1052, "DS", decimal(im.rescaleIntercept));
    e.text(0x0028, 0x1053, "DS", decimal(im.rescaleSlope));
    e.text(0x0028, 0x1054, "LO", "US");
    if (im.bitsAllocated == 8) {
        std::vector<uint8_t> bytes(im.pixels.begin(), im.pixels.end());
        // An odd count, such as 3 x 3 = 9 bytes, gets one zero byte, since element values have
        // even length.
        if (bytes.size() % 2) bytes.push_back(0);
        e.ob(0x7FE0, 0x0010, bytes);
        return;
    }
    // The 16-bit samples are read little-endian from the buffer and passed to the writer as
    // values.
    std::vector<uint16_t> samples(im.pixels.size() / 2);
    for (size_t j = 0; j < samples.size(); ++j) samples[j] = getU16le(im.pixels.data() + 2 * j);
    e.ow(0x7FE0, 0x0010, samples);
}

} // namespace

std::vector<uint8_t> encodeSecondaryCapture(const DicomImage& image, const CaptureIdentity& id) {
    if (!consistent(image)) return {};
    std::vector<uint8_t> out =
        encodeFileMeta(kSecondaryCaptureStorage, id.sopInstanceUid, kExplicitVrLittleEndian);
    // Leaves room for the pixels plus the other elements, so appending rarely reallocates.
    out.reserve(out.size() + image.pixels.size() + 2048);
    encodeDataset(out, image, id);
    return out;
}

bool writeSecondaryCapture(const std::filesystem::path& path, const DicomImage& image,
                           const CaptureIdentity& id) {
    const std::vector<uint8_t> bytes = encodeSecondaryCapture(image, id);
    return !bytes.empty() && writeFileAtomically(path, bytes);
}

} // namespace vel
