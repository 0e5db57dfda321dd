#include "dicom/element_reader.h"
#include "dicom/byte_order.h"

#include "dicom/attribute_values.h"
#include "dicom/frame_geometry.h"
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
constexpr uint32_t kSharedGroups = 0x52009229;
constexpr uint32_t kPerFrameGroups = 0x52009230;
// The functional-group sequences that lead to the geometry: the two groups, Pixel Measures,
// Plane Position, Plane Orientation, Pixel Value Transformation and Frame VOI LUT.
constexpr uint32_t kGeometrySequences[] = {kSharedGroups, kPerFrameGroups, 0x00289110, 0x00209113,
                                           0x00209116,    0x00289145,      0x00289132};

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

// Encapsulated pixel data inside an item (an icon): stepped over up to its delimiter.
bool skipPixelItems(ElementCursor& cur) {
    while (cur.remaining >= 8) {
        const uint16_t group = peekU16(cur.pos, cur.bigEndian);
        const uint16_t element = peekU16(cur.pos + 2, cur.bigEndian);
        const uint32_t length = peekU32(cur.pos + 4, cur.bigEndian);
        if (group != kItemGroup) return false;
        cur.advance(8);
        if (element == kSequenceDelimitation) return true;
        if (element != kItem || length > cur.remaining) return false;
        cur.advance(length);
    }
    return false;
}

// Where the walk stands: the dataset's top level (depth 0), inside an item of the Shared or a
// Per-Frame Functional Groups Sequence (geometry goes to `groups`), or inside any other item,
// whose elements never reach the record.
struct Scope {
    int depth = 0;
    FrameGeometry* groups = nullptr;
};

enum class Step { Read, ItemEnd, Failed };

Step readElementIn(ElementCursor& cur, DicomImage& image, Scope scope);

// Reads the elements of one item (or of the top level) until the bytes run out, the item's
// delimiter, or (at the top level) the first complete image.
bool walkScope(ElementCursor& cur, DicomImage& image, Scope scope) {
    if (scope.depth > kMaxSequenceDepth) return false;
    while (cur.remaining > 7) {
        const Step step = readElementIn(cur, image, scope);
        if (step == Step::Failed) return false;
        if (step == Step::ItemEnd) return true;
        if (scope.depth == 0 && isComplete(image)) return true;
    }
    return true;
}

// The geometry an item of sequence `tag` collects: the Shared item, or Per-Frame item `index`.
FrameGeometry* groupsOfItem(uint32_t tag, size_t index, DicomImage& image, Scope scope) {
    if (scope.depth != 0) return scope.groups;
    FunctionalGroups& fg = image.functionalGroups;
    if (tag == kSharedGroups) return index == 0 ? &fg.shared : nullptr;
    // Items beyond the frames the dataset declared (before this sequence, by tag order) are not kept.
    if (tag != kPerFrameGroups || index >= image.stored.numberOfFrames) return nullptr;
    if (fg.perFrame.size() <= index) fg.perFrame.resize(index + 1);
    return &fg.perFrame[index];
}

// Items of a sequence up to its delimiter or the end of `cur`; each item is one level deeper.
bool readItems(ElementCursor& cur, uint32_t tag, DicomImage& image, Scope scope) {
    for (size_t index = 0; cur.remaining >= 8; ++index) {
        const uint16_t group = peekU16(cur.pos, cur.bigEndian);
        const uint16_t element = peekU16(cur.pos + 2, cur.bigEndian);
        const uint32_t length = peekU32(cur.pos + 4, cur.bigEndian);
        if (group != kItemGroup) return false;
        cur.advance(8);
        if (element == kSequenceDelimitation) return true;
        if (element != kItem) return false;
        const Scope inner{scope.depth + 1, groupsOfItem(tag, index, image, scope)};
        if (length == kUndefinedLength) {
            if (!walkScope(cur, image, inner)) return false;
            continue;
        }
        if (length > cur.remaining) return false;
        ElementCursor item{cur.pos, length, cur.explicitVr, cur.bigEndian};
        cur.advance(length);
        if (!walkScope(item, image, inner)) return false;
    }
    return true;
}

// A sequence: its items are walked one level deeper and the walk goes on after it. A defined
// length bounds the items; an undefined one ends at the sequence delimiter. `explicitVr` is the
// encoding of its items (implicit for an explicit-VR UN of undefined length).
bool readSequence(ElementCursor& cur, uint32_t tag, uint32_t length, bool explicitVr, DicomImage& image,
                  Scope scope) {
    if (length != kUndefinedLength) {
        if (length > cur.remaining) return false;
        ElementCursor items{cur.pos, length, explicitVr, cur.bigEndian};
        cur.advance(length);
        // Its end is known, so a malformed or too deeply nested content loses only the sequence.
        if (scope.depth < kMaxSequenceDepth) readItems(items, tag, image, scope);
        return true;
    }
    if (scope.depth >= kMaxSequenceDepth) return false;
    ElementCursor items{cur.pos, cur.remaining, explicitVr, cur.bigEndian};
    if (!readItems(items, tag, image, scope)) return false;
    cur.advance(cur.remaining - items.remaining);
    return true;
}

// Implicit VR names no SQ: a sequence is an undefined length, or a defined-length value of one of
// the functional-group sequences whose geometry the record takes.
bool isImplicitSequence(uint32_t tag, uint32_t length) {
    if (length == kUndefinedLength) return true;
    for (uint32_t t : kGeometrySequences)
        if (t == tag) return true;
    return false;
}

bool readPixelData(ElementCursor& cur, std::string_view vr, uint32_t length, DicomImage& image, Scope scope) {
    if (scope.depth != 0) {
        if (length == kUndefinedLength) return skipPixelItems(cur);
        if (length > cur.remaining) return false;
        cur.advance(length);
        return true;
    }
    TagEntry entry = makeTagEntry(kPixelDataGroup, kPixelDataElement, vr);
    std::snprintf(entry.text, sizeof entry.text, "< %u bytes (pixel data) >", length);
    image.tags.push_back(entry);
    if (length == kUndefinedLength) return readPixelItems(cur, image);
    if (length > cur.remaining) return false;
    image.pixels.assign(cur.pos, cur.pos + length);
    image.stored.pixelDataIsOw = vr == "OW";
    cur.advance(length);
    return true;
}

// A plain element: at the top level applied to the record and listed; inside a functional-group
// item only its geometry counts; inside any other item it is stepped over.
bool readValue(ElementCursor& cur, uint16_t group, uint16_t element, std::string_view vr, uint32_t length,
               DicomImage& image, Scope scope) {
    if (length == kUndefinedLength || length > cur.remaining) return false;
    const size_t textLength = std::min<size_t>(length, kMaxValueText);
    std::string_view value(reinterpret_cast<const char*>(cur.pos), textLength);
    if (scope.depth == 0) {
        char swapped[kMaxValueText];
        if (cur.bigEndian && (vr == "US" || vr == "SS")) value = swapWords(value, swapped);
        applyAttribute(group, element, value, length, cur.remaining, image);
        applyPixelAttribute(group, element, {cur.pos, length}, cur.bigEndian, 0, image);
        if (element != 0x0000) {
            TagEntry entry = makeTagEntry(group, element, vr);
            formatTagText(vr, value, length, entry.text);
            image.tags.push_back(entry);
        }
    } else if (scope.groups) {
        applyGeometryAttribute(group, element, value.substr(0, value.find('\0')), *scope.groups);
    }
    cur.advance(length);
    return true;
}

Step readElementIn(ElementCursor& cur, DicomImage& image, Scope scope) {
    uint16_t group = 0, element = 0;
    if (!readU16(cur, group) || !readU16(cur, element)) return Step::Failed;
    if (group == kItemGroup) {
        // An item's delimiter ends it; stray delimiters elsewhere are stepped over.
        if (cur.remaining < 4) return Step::Failed;
        cur.advance(4);
        return element == kItemDelimitation && scope.depth > 0 ? Step::ItemEnd : Step::Read;
    }
    char vrLetters[2] = {0, 0};
    uint32_t length = 0;
    if (!readLength(cur, vrLetters, length)) return Step::Failed;
    const std::string_view vr = cur.explicitVr ? std::string_view(vrLetters, 2) : std::string_view();
    const uint32_t tag = uint32_t(group) << 16 | element;
    bool ok = false;
    if (group == kPixelDataGroup && element == kPixelDataElement)
        ok = readPixelData(cur, vr, length, image, scope);
    else if (vr == "SQ" || (!cur.explicitVr && isImplicitSequence(tag, length)))
        ok = readSequence(cur, tag, length, cur.explicitVr, image, scope);
    else if (vr == "UN" && length == kUndefinedLength)
        ok = readSequence(cur, tag, length, false, image, scope);
    else
        ok = readValue(cur, group, element, vr, length, image, scope);
    return ok ? Step::Read : Step::Failed;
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
    return walkScope(cur, image, Scope{depth, nullptr});
}

bool readElement(ElementCursor& cur, DicomImage& image, int depth) {
    return readElementIn(cur, image, Scope{depth, nullptr}) != Step::Failed;
}

} // namespace vel
