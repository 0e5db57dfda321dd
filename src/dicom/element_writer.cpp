/*
 * Appends DICOM elements in explicit-VR little-endian form to a byte vector that the writer holds
 * by reference, so every call extends the same buffer in call order. Each typed method writes the
 * shared tag-and-VR header, then its length and its value. encodeFileMeta first writes its meta
 * elements into a scratch buffer. It then emits the preamble, the magic bytes, a group length
 * computed from that buffer, and the buffer itself.
 */
#include "dicom/element_writer.h"

#include "dicom/byte_order.h"
#include "dicom/uids.h"

namespace vel {

namespace {

constexpr size_t kShortValueMax = 0xFFFE; // largest even value a 16-bit length can carry
constexpr size_t kPreambleSize = 128;

} // namespace

// Writes group and element little endian, then the first two characters of vr, which must hold at
// least two characters.
void ElementWriter::header(uint16_t group, uint16_t element, const char* vr) {
    putU16le(out_, group);
    putU16le(out_, element);
    out_.push_back(uint8_t(vr[0]));
    out_.push_back(uint8_t(vr[1]));
}

void ElementWriter::text(uint16_t group, uint16_t element, const char* vr, std::string_view value) {
    if (value.size() > kShortValueMax) value = value.substr(0, kShortValueMax);
    const bool pad = value.size() % 2 != 0;
    header(group, element, vr);
    // The stored length includes the pad byte, so a 5-character value is written with length 6.
    putU16le(out_, uint16_t(value.size() + pad));
    out_.insert(out_.end(), value.begin(), value.end());
    if (pad) out_.push_back(std::string_view(vr) == "UI" ? 0 : ' ');
}

void ElementWriter::us(uint16_t group, uint16_t element, uint16_t value) {
    header(group, element, "US");
    // US and UL use the short form: a 16-bit length directly after the VR.
    putU16le(out_, 2);
    putU16le(out_, value);
}

void ElementWriter::ul(uint16_t group, uint16_t element, uint32_t value) {
    header(group, element, "UL");
    putU16le(out_, 4);
    putU32le(out_, value);
}

void ElementWriter::ob(uint16_t group, uint16_t element, std::span<const uint8_t> bytes) {
    header(group, element, "OB");
    // OB and OW put two zero bytes after the VR, then a 32-bit length.
    putU16le(out_, 0);
    putU32le(out_, uint32_t(bytes.size()));
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ElementWriter::ow(uint16_t group, uint16_t element, std::span<const uint16_t> samples) {
    header(group, element, "OW");
    putU16le(out_, 0);
    putU32le(out_, uint32_t(samples.size() * 2));
    for (uint16_t s : samples) putU16le(out_, s);
}

std::vector<uint8_t> encodeFileMeta(std::string_view sopClassUid, std::string_view sopInstanceUid,
                                    std::string_view transferSyntaxUid) {
    std::vector<uint8_t> meta;
    ElementWriter m(meta);
    const uint8_t version[] = {0, 1};
    m.ob(0x0002, 0x0001, version);
    m.text(0x0002, 0x0002, "UI", sopClassUid);
    m.text(0x0002, 0x0003, "UI", sopInstanceUid);
    m.text(0x0002, 0x0010, "UI", transferSyntaxUid);
    m.text(0x0002, 0x0012, "UI", kImplementationClassUid);
    m.text(0x0002, 0x0013, "SH", kImplementationVersionName);
    std::vector<uint8_t> out;
    // The 16 extra bytes are 4 for the magic text and 12 for the UL group-length element (8 of
    // tag, VR and length, 4 of value).
    out.reserve(kPreambleSize + 16 + meta.size());
    out.insert(out.end(), kPreambleSize, 0);
    out.insert(out.end(), {'D', 'I', 'C', 'M'});
    // The group length is known only now, because the rest of the meta group was written into its
    // own buffer first.
    ElementWriter(out).ul(0x0002, 0x0000, uint32_t(meta.size()));
    out.insert(out.end(), meta.begin(), meta.end());
    return out;
}

} // namespace vel
