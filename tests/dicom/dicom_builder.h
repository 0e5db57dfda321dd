#pragma once
// Builds small DICOM byte streams for tests: elements in explicit or implicit VR little endian,
// sequences and items of undefined length, native and encapsulated pixel data, a Part-10 wrapper.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dicomtest {

using Bytes = std::vector<uint8_t>;

class DatasetBuilder {
  public:
    explicit DatasetBuilder(bool explicitVr = true) : explicitVr_(explicitVr) {}

    // An element of defined length; VRs with a 32-bit length get the long header.
    DatasetBuilder& element(uint16_t group, uint16_t element, std::string_view vr, std::string_view value) {
        return header(group, element, vr, uint32_t(value.size())).append(value);
    }
    DatasetBuilder& text(uint16_t group, uint16_t element, std::string_view vr, std::string value) {
        if (value.size() % 2) value += vr == "UI" ? '\0' : ' ';
        return this->element(group, element, vr, value);
    }
    DatasetBuilder& us(uint16_t group, uint16_t element, uint16_t value) {
        const char v[2] = {char(value & 0xFF), char(value >> 8)};
        return this->element(group, element, "US", std::string_view(v, 2));
    }
    DatasetBuilder& header(uint16_t group, uint16_t element, std::string_view vr, uint32_t length) {
        u16(group).u16(element);
        if (!explicitVr_) return u32(length);
        append(vr.substr(0, 2));
        if (isLong(vr)) return u16(0).u32(length);
        return u16(uint16_t(length));
    }
    // Sequence of undefined length (explicit VR: "SQ"; implicit: plain undefined length).
    DatasetBuilder& beginSequence(uint16_t group, uint16_t element) {
        return header(group, element, "SQ", 0xFFFFFFFFu);
    }
    DatasetBuilder& beginItem() { return u16(0xFFFE).u16(0xE000).u32(0xFFFFFFFFu); }
    DatasetBuilder& endItem() { return u16(0xFFFE).u16(0xE00D).u32(0); }
    DatasetBuilder& endSequence() { return u16(0xFFFE).u16(0xE0DD).u32(0); }

    // Rows, columns, bits and photometric interpretation of a native image.
    DatasetBuilder& imageHeader(uint16_t rows, uint16_t columns, uint16_t bits,
                                std::string photometric = "MONOCHROME2", uint16_t samples = 1) {
        us(0x0028, 0x0002, samples).text(0x0028, 0x0004, "CS", std::move(photometric));
        us(0x0028, 0x0010, rows).us(0x0028, 0x0011, columns);
        return us(0x0028, 0x0100, bits).us(0x0028, 0x0101, bits).us(0x0028, 0x0102, uint16_t(bits - 1));
    }
    DatasetBuilder& pixels(const Bytes& data) {
        header(0x7FE0, 0x0010, "OW", uint32_t(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    // Encapsulated pixel data: an empty Basic Offset Table, one item per fragment, the delimiter.
    DatasetBuilder& encapsulated(const std::vector<Bytes>& fragments) {
        header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu);
        u16(0xFFFE).u16(0xE000).u32(0);
        for (const Bytes& f : fragments) {
            u16(0xFFFE).u16(0xE000).u32(uint32_t(f.size()));
            bytes_.insert(bytes_.end(), f.begin(), f.end());
        }
        return endSequence();
    }
    DatasetBuilder& raw(const Bytes& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    DatasetBuilder& u16(uint16_t v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
        return *this;
    }
    DatasetBuilder& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    DatasetBuilder& append(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }

    static bool isLong(std::string_view vr) {
        for (std::string_view l : {"OB", "OW", "OF", "SQ", "UT", "UN"})
            if (vr == l) return true;
        return false;
    }

  private:
    bool explicitVr_;
    Bytes bytes_;
};

// A Part-10 file: 128-byte preamble, "DICM", group length and Transfer Syntax UID (`uidValue` is
// stored exactly as given, padding included), then the dataset.
inline Bytes part10(std::string_view uidValue, const Bytes& dataset) {
    DatasetBuilder meta;
    meta.element(0x0002, 0x0010, "UI", uidValue);
    DatasetBuilder file;
    file.raw(Bytes(128, 0)).append("DICM");
    file.u16(0x0002).u16(0x0000).append("UL").u16(4).u32(uint32_t(meta.bytes().size()));
    file.raw(meta.bytes()).raw(dataset);
    return file.bytes();
}

// Little-endian 16-bit samples.
inline Bytes samples16(const std::vector<uint16_t>& values) {
    Bytes out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

// A greyscale 16-bit image of rows × columns with the given pixel bytes, explicit VR.
inline Bytes greyImage(uint16_t rows, uint16_t columns, const Bytes& pixelBytes) {
    DatasetBuilder b;
    b.imageHeader(rows, columns, 16).pixels(pixelBytes);
    return b.bytes();
}

} // namespace dicomtest
