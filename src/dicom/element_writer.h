#pragma once
// Writes explicit-VR little-endian elements, and the preamble and file meta group of a Part-10 file.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

class ElementWriter {
  public:
    explicit ElementWriter(std::vector<uint8_t>& out) : out_(out) {}

    // A string value cut to what a 16-bit length holds; odd lengths padded with NUL for UI, with a
    // space otherwise.
    void text(uint16_t group, uint16_t element, const char* vr, std::string_view value);
    void us(uint16_t group, uint16_t element, uint16_t value);
    void ul(uint16_t group, uint16_t element, uint32_t value);
    void ob(uint16_t group, uint16_t element, std::span<const uint8_t> bytes);
    void ow(uint16_t group, uint16_t element, std::span<const uint16_t> samples);

  private:
    void header(uint16_t group, uint16_t element, const char* vr);

    std::vector<uint8_t>& out_;
};

// The 128-byte preamble, "DICM" and the file meta group with its group length, naming the program
// as the implementation.
std::vector<uint8_t> encodeFileMeta(std::string_view sopClassUid, std::string_view sopInstanceUid,
                                    std::string_view transferSyntaxUid);

} // namespace vel
