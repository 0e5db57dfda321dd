/*
 * Converts DICOM attribute value texts into fields of a DicomImage, following the C library's
 * parsing conventions. Each input is cut at its first NUL, and spaces are skipped as isspace skips
 * them. applyAttribute combines group and element into a single tag. Geometry tags go to the
 * frame_geometry helpers, while the other tags it knows are stored as raw text, parsed as a number
 * or time, or read as a 16-bit little-endian value. Tags it does not know are ignored.
 */
#include "dicom/attribute_values.h"
#include "dicom/byte_order.h"

#include "dicom/frame_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vel {

namespace {

// The group goes in the high 16 bits, so (0x0028,0x0010) becomes 0x00280010.
constexpr uint32_t tagOf(uint16_t group, uint16_t element) { return uint32_t(group) << 16 | element; }

// Attribute tags the record takes values from.
constexpr uint32_t kAcquisitionTime = tagOf(0x0008, 0x0032);
constexpr uint32_t kModality = tagOf(0x0008, 0x0060);
constexpr uint32_t kSeriesDescription = tagOf(0x0008, 0x103E);
constexpr uint32_t kPatientName = tagOf(0x0010, 0x0010);
constexpr uint32_t kStudyUid = tagOf(0x0020, 0x000D);
constexpr uint32_t kSeriesUid = tagOf(0x0020, 0x000E);
constexpr uint32_t kInstanceNumber = tagOf(0x0020, 0x0013);
constexpr uint32_t kSliceLocation = tagOf(0x0020, 0x1041);
constexpr uint32_t kSamplesPerPixel = tagOf(0x0028, 0x0002);
constexpr uint32_t kPhotometric = tagOf(0x0028, 0x0004);
constexpr uint32_t kRows = tagOf(0x0028, 0x0010);
constexpr uint32_t kColumns = tagOf(0x0028, 0x0011);
constexpr uint32_t kBitsAllocated = tagOf(0x0028, 0x0100);
constexpr uint32_t kBitsStored = tagOf(0x0028, 0x0101);
constexpr uint32_t kHighBit = tagOf(0x0028, 0x0102);
constexpr uint32_t kPixelRepresentation = tagOf(0x0028, 0x0103);

// Matches the space, tab, newline, vertical tab, form feed and carriage return characters.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view untilNul(std::string_view text) { return text.substr(0, text.find('\0')); }

size_t skipSpaces(std::string_view text, size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// An out-of-range result: overflow when the exponent is positive, underflow otherwise.
double outOfRange(std::string_view number, bool negative) {
    // Only a '-' directly after the exponent marker means underflow. For example, "1e400" gives
    // infinity and "1e-400" gives 0.0, each carrying the sign that was read earlier.
    const size_t e = number.find_first_of("eE");
    const bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    const double magnitude = underflow ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}

// Reads an integer as scanf's %d with an optional field width: leading spaces skipped (not
// counted), optional sign, then digits. False when no digit was read.
bool scanInt(std::string_view text, size_t& i, size_t width, int64_t& out) {
    i = skipSpaces(text, i);
    // A width of npos removes the limit. The sign, when present, counts toward the width just as
    // it does in scanf, so width 2 on "-5" reads -5.
    const size_t end = width < text.size() - i ? i + width : text.size();
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t first = i;
    int64_t value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(1) << 40);
    out = negative ? -value : value;
    // A sign with no digits after it counts as a failure, and so does an empty field.
    return i > first;
}

// With colons, each of the three fields has unlimited width and a ':' is required between them.
// Without colons, each field is at most 2 characters, so "123456.78" gives 12, 34 and 56, and
// anything after the third field is ignored.
bool scanTime(std::string_view text, bool colons, int64_t (&hms)[3]) {
    const size_t width = colons ? std::string_view::npos : 2;
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && colons) {
            if (i >= text.size() || text[i] != ':') return false;
            ++i;
        }
        if (!scanInt(text, i, width, hms[k])) return false;
    }
    return true;
}

// 16-bit little-endian value of the first two value bytes; 0 when fewer than two are present.
uint16_t binary16(std::string_view value, uint32_t length, size_t remaining) {
    // The value is read only when the element length, the bytes left in the buffer and the
    // captured value all provide at least two bytes. Otherwise the result is 0.
    if (length < 2 || remaining < 2 || value.size() < 2) return 0;
    return getU16le(reinterpret_cast<const uint8_t*>(value.data()));
}

} // namespace

double parseDecimal(std::string_view text, size_t& used) {
    text = untilNul(text);
    used = 0;
    size_t i = skipSpaces(text, 0);
    bool negative = false;
    // The sign is handled here because from_chars does not accept a leading '+'. A second sign
    // such as "+-1" therefore yields no number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ptr == text.data() + i) return 0.0;
    // used counts from the start of the text and includes the skipped spaces and the sign. For "
    // -2.5mm", used is 6 and the result is -2.5.
    used = size_t(ptr - text.data());
    if (ec == std::errc::result_out_of_range) return outOfRange(text.substr(i, used - i), negative);
    return negative ? -value : value;
}

double parseDecimal(std::string_view text) {
    size_t used = 0;
    return parseDecimal(text, used);
}

int32_t parseInteger(std::string_view text) {
    text = untilNul(text);
    size_t i = 0;
    int64_t value = 0;
    // Trailing characters are ignored, so " -12abc" gives -12, and "99999999999" is clamped to
    // INT32_MAX.
    if (!scanInt(text, i, std::string_view::npos, value)) return 0;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t parseAcquisitionTime(std::string_view text, int32_t previous) {
    text = untilNul(text);
    int64_t hms[3] = {0, 0, 0};
    // The colon form is tried first. "123456" fails that form because it reads 123456 as the hour
    // and then finds no ':', after which the fixed-width form gives 123456. The fields are not
    // range-checked, so "99:99:99" gives 999999. Empty text returns previous.
    if (!scanTime(text, true, hms) && !scanTime(text, false, hms)) return previous;
    const int64_t value = hms[0] * 10000 + hms[1] * 100 + hms[2];
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // The bounds are inclusive, and values beyond them saturate. Anything inside the range is
    // truncated toward zero by the cast.
    if (value <= double(INT32_MIN)) return INT32_MIN;
    if (value >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(value);
}

void applyAttribute(uint16_t group, uint16_t element, std::string_view value, uint32_t length,
                    size_t remaining, DicomImage& image) {
    const std::string_view text = untilNul(value);
    // Each geometry attribute is parsed into a fresh FrameGeometry. Its present mask is passed to
    // takeGeometry and is also ORed into functionalGroups.topLevel, which accumulates across
    // calls.
    if (geometryField(group, element)) {
        FrameGeometry g;
        applyGeometryAttribute(group, element, text, g);
        takeGeometry(g, g.present, image);
        image.functionalGroups.topLevel |= g.present;
        return;
    }
    switch (tagOf(group, element)) {
    case kAcquisitionTime:
        // When the text cannot be parsed, the stored time stays as it was.
        image.acquisitionTime = parseAcquisitionTime(text, image.acquisitionTime);
        break;
    case kModality:
        image.modality.assign(value);
        break;
    case kSeriesDescription:
        image.seriesDescription.assign(value);
        break;
    case kPatientName:
        image.patientName.assign(value);
        break;
    case kStudyUid:
        image.studyUid.assign(value);
        break;
    case kSeriesUid:
        image.seriesUid.assign(value);
        break;
    case kInstanceNumber:
        image.instanceNumber = parseInteger(text);
        break;
    case kSliceLocation:
        // The location is stored in thousandths and truncated toward zero. For example, "-1.5"
        // gives -1500, and "12.3456" gives 12345.
        image.positionKey = truncateToInt32(parseDecimal(text) * 1000.0);
        break;
    case kSamplesPerPixel:
        image.samplesPerPixel = binary16(value, length, remaining);
        break;
    case kPhotometric:
        // Both flags are set by substring matches and overwrite any earlier values. A text
        // containing "RGB" anywhere counts as color.
        image.isColor = text.find("RGB") != std::string_view::npos;
        image.monochrome1 = text.find("MONOCHROME1") != std::string_view::npos;
        break;
    case kRows:
        image.rows = binary16(value, length, remaining);
        break;
    case kColumns:
        image.columns = binary16(value, length, remaining);
        break;
    case kBitsAllocated:
        image.bitsAllocated = binary16(value, length, remaining);
        break;
    case kBitsStored:
        image.bitsStored = binary16(value, length, remaining);
        break;
    case kHighBit:
        image.highBit = binary16(value, length, remaining);
        break;
    case kPixelRepresentation:
        // Any nonzero value means signed pixels.
        image.pixelSigned = binary16(value, length, remaining) != 0;
        break;
    default:
        break;
    }
}

} // namespace vel
