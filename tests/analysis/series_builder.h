/*
 * Builds small greyscale DicomImages from a per-pixel callback and reads samples back. grey16
 * writes each value as a little-endian 16-bit sample, signed by default, with window 0/1000. grey8
 * stores one byte per pixel.
 */
#pragma once
// Small greyscale series for the analysis tests.

#include "dicom/byte_order.h"
#include "dicom/series.h"

#include <functional>

namespace analysis_test {

// A 16-bit image whose stored value at (x, y) is value(x, y).
inline vel::DicomImage grey16(uint32_t cols, uint32_t rows,
                              const std::function<int(uint32_t, uint32_t)>& value, bool isSigned = true) {
    vel::DicomImage im;
    im.rows = rows;
    im.columns = cols;
    im.bitsAllocated = im.bitsStored = 16;
    im.highBit = 15;
    im.pixelSigned = isSigned;
    im.windowCenter = 0;
    im.windowWidth = 1000;
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < cols; ++x) vel::putU16le(bytes, uint16_t(value(x, y)));
    im.pixels.assign(bytes.begin(), bytes.end());
    return im;
}

inline vel::DicomImage grey8(uint32_t cols, uint32_t rows,
                             const std::function<int(uint32_t, uint32_t)>& value) {
    vel::DicomImage im;
    im.rows = rows;
    im.columns = cols;
    im.bitsAllocated = im.bitsStored = 8;
    im.highBit = 7;
    im.pixels.resize(size_t(rows) * cols);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < cols; ++x) im.pixels[size_t(y) * cols + x] = uint8_t(value(x, y));
    return im;
}

inline int16_t sampleAt(const vel::DicomImage& im, uint32_t x, uint32_t y) {
    return int16_t(vel::getU16le(im.pixels.data() + 2 * (size_t(y) * im.columns + x)));
}

} // namespace analysis_test
