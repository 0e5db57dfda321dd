#include "dicom/element_reader.h"
#include "dicom/byte_order.h"

#include "dicom/attribute_values.h"
#include "dicom/pixel_attributes.h"
#include "dicom/tag_text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vel {

namespace {

constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemDelimitation = 0xE00D;
constexpr uint16_t kSequenceDelimitation = 0xE0DD;
constexpr uint16_t kPixelDataGroup = 0x7FE0;
constexpr uint16_t kPixelDataElement = 0x0010;

uint16_t peekU16(const uint8_t* p, bool big) { return big ? getU16be(p) : getU16le(p); }
uint32_t peekU32(const uint8_t* p, bool big) { return big ? getU32be(p) : getU32le(p); }

bool readU16(ElementCursor& cur, uint16_t& out) {
    if (cur.remaining < 2) return false;
    out = peekU16(cur.pos, cur.bigEndian);
    cur.advance(2);
    return true;
}

bool readU32(ElementCursor& cur, uint32_t& out) {
    if (cur.remaining < 4) return false;
    out = peekU32(cur.pos, cur.bigEndian);
    cur.advance(4);
    return true;
}

// Reads the VR (explicit only) and the value length after the tag.
bool readLength(ElementCursor& cur, char (&vr)[2], uint32_t& length) {
    if (!cur.explicitVr) return readU32(cur, length);
    if (cur.remaining < 2) return false;
    vr[0] = char(cur.pos[0]);
    vr[1] = char(cur.pos[1]);
    cur.advance(2);
    if (!hasLongLength(vr)) {
        uint16_t shortLength = 0;
        if (!readU16(cur, shortLength)) return false;
        length = shortLength;
        return true;
    }
    if (cur.remaining < 2) return false;
    cur.advance(2);
    return readU32(cur, length);
}

bool isComplete(const DicomImage& image) {
    return (image.rows != 0 && image.columns != 0 && !image.pixels.empty()) || image.encapsulated;
}

bool readSequence(ElementCursor& cur, uint32_t length, DicomImage& image, int depth) {
    ElementCursor nested{cur.pos, cur.remaining, cur.explicitVr, cur.bigEndian};
    if (length == kUndefinedLength) {
        cur.advance(cur.remaining);
    } else {
        if (length > cur.remaining) return false;
        nested.remaining = length;
        cur.advance(length);
    }
    walkElements(nested, image, depth + 1);
    return true;
}

// Encapsulated pixel data: items after the Basic Offset Table become fragments.
bool readPixelItems(ElementCursor& cur, DicomImage& image) {
    image.encapsulated = true;
    bool offsetTable = true;
    while (cur.remaining >= 8) {
        const uint16_t group = peekU16(cur.pos, cur.bigEndian);
        const uint16_t element = peekU16(cur.pos + 2, cur.bigEndian);
        const uint32_t length = peekU32(cur.pos + 4, cur.bigEndian);
        if (group != kItemGroup) return false;
        cur.advance(8);
        if (element == kSequenceDelimitation) return true;
        if (element == kItemDelimitation) continue;
        if (element != kItem || length > cur.remaining) return false;
        if (!offsetTable)
            image.fragments.emplace_back(cur.pos, cur.pos + length);
        else
            image.stored.offsetTable.assign(cur.pos, cur.pos + length);
        offsetTable = false;
        cur.advance(length);
    }
    return true;
}

bool readPixelData(ElementCursor& cur, std::string_view vr, uint32_t length, DicomImage& image, int depth) {
    if (depth == 0) {
        TagEntry entry = makeTagEntry(kPixelDataGroup, kPixelDataElement, vr);
        std::snprintf(entry.text, sizeof entry.text, "< %u bytes (pixel data) >", length);
        image.tags.push_back(entry);
    }
    if (length == kUndefinedLength) return readPixelItems(cur, image);
    if (length > cur.remaining) return false;
    image.pixels.assign(cur.pos, cur.pos + length);
    image.stored.pixelDataIsOw = vr == "OW";
    cur.advance(length);
    return true;
}

bool readValue(ElementCursor& cur, uint16_t group, uint16_t element, std::string_view vr, uint32_t length,
               DicomImage& image, int depth) {
    const size_t textLength = std::min<size_t>({length, cur.remaining, kMaxValueText});
    std::string_view value(reinterpret_cast<const char*>(cur.pos), textLength);
    char swapped[kMaxValueText];
    if (cur.bigEndian && (vr == "US" || vr == "SS")) value = swapWords(value, swapped);
    applyAttribute(group, element, value, length, cur.remaining, image);
    applyPixelAttribute(group, element, {cur.pos, std::min<size_t>(length, cur.remaining)}, cur.bigEndian,
                        depth, image);
    if (length == kUndefinedLength) return false;
    if (depth == 0 && element != 0x0000) {
        TagEntry entry = makeTagEntry(group, element, vr);
        formatTagText(vr, value, length, entry.text);
        image.tags.push_back(entry);
    }
    if (length > cur.remaining) return false;
    cur.advance(length);
    return true;
}

} // namespace

bool hasLongLength(const char vr[2]) {
    // OB OW OF SQ UT UN, and the later long-header VRs OD OL OV SV UV UC UR.
    static constexpr const char* kLong[] = {"OB", "OW", "OF", "SQ", "UT", "UN", "OD",
                                            "OL", "OV", "SV", "UV", "UC", "UR"};
    for (const char* l : kLong)
        if (vr[0] == l[0] && vr[1] == l[1]) return true;
    return false;
}

bool walkElements(ElementCursor& cur, DicomImage& image, int depth) {
    if (depth > kMaxSequenceDepth) return false;
    while (cur.remaining > 7) {
        if (!readElement(cur, image, depth)) return false;
        if (isComplete(image)) return true;
    }
    return true;
}

bool readElement(ElementCursor& cur, DicomImage& image, int depth) {
    uint16_t group = 0, element = 0;
    if (!readU16(cur, group) || !readU16(cur, element)) return false;
    if (group == kItemGroup) {
        // Items and delimiters are transparent: their content is read at this level.
        if (cur.remaining < 4) return false;
        cur.advance(4);
        return true;
    }
    char vrLetters[2] = {0, 0};
    uint32_t length = 0;
    if (!readLength(cur, vrLetters, length)) return false;
    const std::string_view vr = cur.explicitVr ? std::string_view(vrLetters, 2) : std::string_view();
    if (vr == "SQ") return readSequence(cur, length, image, depth);
    if (group == kPixelDataGroup && element == kPixelDataElement)
        return readPixelData(cur, vr, length, image, depth);
    return readValue(cur, group, element, vr, length, image, depth);
}

} // namespace vel
