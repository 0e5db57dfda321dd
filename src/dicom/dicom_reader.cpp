/*
 * Turns a file's bytes into a DicomImage in two stages. readDataset recognises the 128-byte
 * preamble and magic, reads the meta group for the transfer syntax, inflates a deflated dataset
 * and lets walkElements fill the record. finishImage then decodes encapsulated fragments or
 * converts native pixels, widens 8-bit RGB to RGBA, checks the size and derives a window when none
 * was given. parseDicom runs frame selection and frame geometry for frame 0 between the two
 * stages, because finishImage clears the fragments, stored layout and functional groups that the
 * walk left.
 */
#include "dicom/dicom_reader.h"
#include "dicom/byte_order.h"
#include "dicom/uids.h"

#include "dicom/deflate.h"
#include "dicom/dicom_frames.h"
#include "dicom/element_reader.h"
#include "dicom/frame_geometry.h"
#include "dicom/pixel_decoding.h"
#include "dicom/pixel_layout.h"
#include "dicom/tag_text.h"
#include "dicom/whole_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace {

constexpr size_t kPreambleSize = 128;
// The 128-byte preamble plus the 4 magic bytes is 132 bytes, so at least one byte more is required
// before the magic is compared.
constexpr size_t kMinPart10Size = 133;
constexpr std::string_view kMagic = "DICM";
constexpr uint16_t kMetaGroup = 0x0002;
constexpr uint16_t kTransferSyntaxElement = 0x0010;
// In explicit encoding the first element's VR follows its 4-byte tag, so byte 4 is then an
// uppercase letter.
constexpr size_t kVrProbeOffset = 4;

// Reads the file meta group of a Part-10 file; returns the offset where the dataset begins.
size_t readMetaGroup(const uint8_t* data, size_t size, DicomImage& image) {
    size_t offset = kPreambleSize + kMagic.size();
    // Stops at the first non-meta group, a truncated element or fewer than 8 bytes; the returned
    // offset then points at that element, so it is read as part of the dataset.
    while (size - offset >= 8) {
        const uint8_t* p = data + offset;
        const size_t remaining = size - offset;
        const uint16_t group = getU16le(p);
        const uint16_t element = getU16le(p + 2);
        if (group != kMetaGroup) break;
        const char vr[2] = {char(p[4]), char(p[5])};
        const bool longHeader = hasLongLength(vr);
        // Long header: tag 4 + VR 2 + reserved 2 + 32-bit length = 12 bytes; short: tag 4 + VR 2 +
        // 16-bit length = 8. A UI of length 22 spans 30 bytes.
        const size_t header = longHeader ? 12 : 8;
        if (remaining < header) break;
        const uint64_t length = longHeader ? getU32le(p + 8) : getU16le(p + 6);
        if (header + length > remaining) break;
        const std::string_view value(reinterpret_cast<const char*>(p + header), size_t(length));
        if (element == kTransferSyntaxElement) image.transferSyntax.assign(value);
        TagEntry entry = makeTagEntry(group, element, std::string_view(vr, 2));
        formatMetaTagText(value, entry.text);
        image.tags.push_back(entry);
        offset += header + size_t(length);
    }
    // UID values are padded to even length with a NUL or space, and the comparisons with the UID
    // constants need the bare text.
    while (!image.transferSyntax.empty() &&
           (image.transferSyntax.back() == ' ' || image.transferSyntax.back() == '\0'))
        image.transferSyntax.pop_back();
    return offset;
}

bool isExplicitVr(std::string_view transferSyntax, std::span<const uint8_t> dataset) {
    if (transferSyntax == kImplicitVrLittleEndian) return false;
    // Without a transfer syntax the encoding is guessed from byte 4, which needs at least 6 bytes.
    // Any other syntax, known or not, counts as explicit.
    if (transferSyntax.empty() && dataset.size() > kVrProbeOffset + 1) {
        const uint8_t c = dataset[kVrProbeOffset];
        return c >= 'A' && c <= 'Z';
    }
    return true;
}

// Interleaved R, G, B triplets become R, G, B, 255.
void expandRgbToRgba(DicomImage& image) {
    const size_t count = image.pixels.size() / 3;
    PixelBytes rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = image.pixels[i * 3 + 0];
        rgba[i * 4 + 1] = image.pixels[i * 3 + 1];
        rgba[i * 4 + 2] = image.pixels[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    image.pixels = std::move(rgba);
    image.samplesPerPixel = 4;
}

bool hasExpectedSize(const DicomImage& image) {
    // Missing dimensions pass here; finishImage rejects them afterwards with its own message.
    if (image.rows == 0 || image.columns == 0) return true;
    // Colour must already have been widened to 8-bit RGBA at this point.
    if (image.isColor && (image.samplesPerPixel != 4 || image.bitsAllocated != 8)) return false;
    return image.pixels.size() >= uint64_t(image.rows) * image.columns * image.bytesPerPixel();
}

template <typename Sample> void sampleRange(const DicomImage& image, double& lo, double& hi) {
    const size_t count = image.pixels.size() / sizeof(Sample);
    if (count == 0) return;
    Sample mn = std::numeric_limits<Sample>::max(), mx = std::numeric_limits<Sample>::lowest();
    const uint8_t* p = image.pixels.data();
    for (size_t i = 0; i < count; ++i, p += sizeof(Sample)) {
        Sample s;
        // Samples are read little-endian, and converting to a signed Sample gives negative values
        // for signed data.
        if constexpr (sizeof(Sample) == 2)
            s = Sample(getU16le(p));
        else
            s = Sample(p[0]);
        mn = std::min(mn, s);
        mx = std::max(mx, s);
    }
    lo = mn;
    hi = mx;
}

// Window from the sample range when the dataset gave none.
void applyAutomaticWindow(DicomImage& image) {
    // Only a width of zero or below triggers; a NaN width fails the <= test and counts as given.
    if (image.isColor || !(image.windowWidth <= 0) || image.pixels.empty()) return;
    double lo = 0, hi = 1;
    const bool wide = image.bitsAllocated == 16;
    if (wide && image.pixelSigned)
        sampleRange<int16_t>(image, lo, hi);
    else if (wide)
        sampleRange<uint16_t>(image, lo, hi);
    else if (image.pixelSigned)
        sampleRange<int8_t>(image, lo, hi);
    else
        sampleRange<uint8_t>(image, lo, hi);
    const double slope = image.rescaleSlope;
    // Samples 0..4095 with slope 1 and intercept -1024 give center 4095 * 0.5 - 1024 = 1023.5 and
    // width 4095. A flat image has width 0, raised to 1.
    image.windowCenter = float((hi + lo) * slope * 0.5 + image.rescaleIntercept);
    image.windowWidth = float(std::max((hi - lo) * slope, 1.0));
}

// Why a native frame of the right size still has no place in the record.
std::string unsupportedLayout(const DicomImage& image, const std::string& photometric) {
    return "pixel layout not supported (" + std::to_string(image.bitsAllocated) + " bits allocated, " +
           std::to_string(image.samplesPerPixel) + " samples, " +
           (photometric.empty() ? std::string("no photometric interpretation") : photometric) + ")";
}

} // namespace

bool readDataset(const uint8_t* data, size_t size, DicomImage& image) {
    image = DicomImage();
    // Null data is read as empty input: no Part-10 header and an empty dataset.
    if (!data) size = 0;
    size_t datasetOffset = 0;
    if (size >= kMinPart10Size &&
        std::string_view(reinterpret_cast<const char*>(data) + kPreambleSize, 4) == kMagic)
        datasetOffset = readMetaGroup(data, size, image);
    std::span<const uint8_t> dataset(data + datasetOffset, size - datasetOffset);

    std::vector<uint8_t> inflated;
    if (image.transferSyntax == kDeflatedExplicitVrLittleEndian && !dataset.empty()) {
        // `inflated` lives to the end of the function, so the span that now views it stays valid
        // through the walk.
        if (!inflateRaw(dataset, inflated)) return false;
        dataset = inflated;
    }

    ElementCursor cursor{dataset.data(), dataset.size(), isExplicitVr(image.transferSyntax, dataset),
                         image.transferSyntax == kExplicitVrBigEndian};
    // The byte order is kept in the stored layout so that the later pixel conversion knows whether
    // to swap words.
    image.stored.bigEndian = cursor.bigEndian;
    // The walk's result is not checked: a malformed element ends it, and whatever was read before
    // still goes to finishImage.
    walkElements(cursor, image, 0);
    return true;
}

bool finishImage(DicomImage& image, std::string* why) {
    const auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    bool converted = false;
    if (image.encapsulated && !image.fragments.empty()) converted = decodeEncapsulated(image);
    // Computed before the fragments are cleared on the next line.
    const bool undecoded = image.encapsulated && !image.fragments.empty() && !converted;
    image.fragments = {};
    // The sizes are taken before conversion rewrites the pixels, for the shortage message.
    const size_t stored = image.pixels.size(), needed = nativeFrameBytes(image);
    if (!image.encapsulated && !converted && !image.pixels.empty() && image.rows != 0 && image.columns != 0)
        converted = convertNativeFrame(image);
    const bool layoutKnown = converted || image.pixels.empty() || image.rows == 0 || image.columns == 0;
    // Copied because the stored layout is reset next and the unsupported-layout message needs it.
    const std::string photometric = image.stored.photometric;
    image.stored = {};
    image.functionalGroups = {};
    if (undecoded) return fail("compressed pixel data do not decode (" + image.transferSyntax + ")");
    if (!layoutKnown && needed != 0 && stored < needed)
        return fail("pixel data shorter than the frame (" + std::to_string(stored) + " of " +
                    std::to_string(needed) + " bytes)");
    if (!layoutKnown) return fail(unsupportedLayout(image, photometric));
    if (image.pixels.empty()) return fail("no pixel data");

    // Widening must come before the size check, which requires colour to have 4 samples of 8 bits.
    if (image.isColor && image.samplesPerPixel == 3 && image.bitsAllocated == 8 && !image.pixels.empty())
        expandRgbToRgba(image);
    if (!hasExpectedSize(image))
        return fail("decoded pixels do not fill the frame (" + std::to_string(image.pixels.size()) + " of " +
                    std::to_string(image.frameBytes()) + " bytes)");
    applyAutomaticWindow(image);
    if (image.rows == 0 || image.columns == 0) return fail("no rows or columns");
    return true;
}

bool parseDicom(const uint8_t* data, size_t size, DicomImage& image) {
    if (!readDataset(data, size, image)) return false;
    selectFrame(image, 0);
    // Geometry is filled before finishImage, which clears the functional groups.
    fillFrameGeometry(image, image.functionalGroups, 0);
    return finishImage(image);
}

bool readDicomFile(const std::filesystem::path& path, DicomImage& image) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return false;
    if (!parseDicom(bytes, image)) return false;
    image.filePath = path;
    return true;
}

} // namespace vel
