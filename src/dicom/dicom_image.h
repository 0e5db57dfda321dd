#pragma once
// One image (one frame) of a study as the reader fills it. Every consumer relies on the pixel
// layout: greyscale is one native sample per pixel (1 byte at 8 bits allocated, else 2 bytes
// little endian, signed when pixelSigned); colour is always 8-bit RGBA with A = 255.

#include "dicom/pixel_memory.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vel {

// One line of the DICOM tags window.
struct TagEntry {
    uint16_t group = 0;
    uint16_t element = 0;
    char vr[3] = {'-', '-', 0};
    char text[128] = {};
};

// One colour lookup table of PALETTE COLOR data: descriptor and entries as stored.
struct PaletteLut {
    uint32_t entries = 0;      // first descriptor value, 0 meaning 65536
    int32_t firstMapped = 0;   // second descriptor value
    uint16_t bits = 0;         // third descriptor value: 8 or 16
    std::vector<uint8_t> data; // (0028,120x) or, segmented, (0028,122x), little endian
    bool segmented = false;
};

// How the stored pixels are laid out, read from the dataset for the conversion into the record's
// layout and for splitting frames; emptied before the reader returns.
struct StoredPixelFormat {
    std::string photometric; // Photometric Interpretation, trailing padding removed
    uint16_t planarConfiguration = 0;
    uint32_t numberOfFrames = 1;
    bool bigEndian = false;           // Explicit VR Big Endian dataset
    bool pixelDataIsOw = false;       // native Pixel Data had VR OW (swapped in 16-bit words)
    std::vector<uint8_t> offsetTable; // Basic Offset Table of encapsulated data
    PaletteLut palette[3];            // red, green, blue
};

// Geometry of one frame as an enhanced multi-frame object's functional groups give it; `present`
// says which of the attributes were given (finite), as GeometryField bits.
enum GeometryField : uint16_t {
    kGeoPixelSpacing = 1 << 0,
    kGeoSliceThickness = 1 << 1,
    kGeoImagePosition = 1 << 2,
    kGeoOrientation = 1 << 3,
    kGeoWindowCenter = 1 << 4,
    kGeoWindowWidth = 1 << 5,
    kGeoRescaleIntercept = 1 << 6,
    kGeoRescaleSlope = 1 << 7,
};

struct FrameGeometry {
    uint16_t present = 0;
    float pixelSpacingX = 1.0f;
    float pixelSpacingY = 1.0f;
    float sliceThickness = 1.0f;
    float imagePosition[3] = {0, 0, 0};
    float sliceNormal[3] = {0, 0, 1};
    float columnCosineY = 1.0f;
    float rowCosine[3] = {1, 0, 0};
    float columnCosine[3] = {0, 1, 0};
    float windowCenter = 0.0f;
    float windowWidth = 0.0f;
    float rescaleIntercept = 0.0f;
    float rescaleSlope = 1.0f;
};

// The Shared and Per-Frame Functional Groups, and which geometry the dataset's top level gave
// itself (the top level wins); read for the frames, emptied before the reader returns.
struct FunctionalGroups {
    uint16_t topLevel = 0;
    FrameGeometry shared;
    std::vector<FrameGeometry> perFrame;
};

// The fields, apart so that moving can hand them over and reset the source in one step.
struct DicomImageFields {
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint16_t bitsAllocated = 16;
    uint16_t bitsStored = 16;
    uint16_t highBit = 15;
    uint16_t samplesPerPixel = 1;
    bool pixelSigned = false;
    bool monochrome1 = false;
    bool isColor = false;
    float rescaleSlope = 1.0f;
    float rescaleIntercept = 0.0f;
    float windowCenter = 0.0f;
    float windowWidth = 0.0f;
    PixelBytes pixels;
    int32_t instanceNumber = 0;
    int32_t positionKey = 0;
    int32_t acquisitionTime = 0;
    std::string seriesUid; // raw value bytes, padding kept
    std::string seriesDescription;
    std::string patientName;
    std::string modality;
    std::string studyUid;
    std::filesystem::path filePath; // empty for images parsed from memory
    float pixelSpacingX = 1.0f;     // distance between columns, mm
    float pixelSpacingY = 1.0f;     // distance between rows, mm
    float sliceThickness = 1.0f;
    float imagePosition[3] = {0, 0, 0};
    float sliceNormal[3] = {0, 0, 1};
    float columnCosineY = 1.0f;
    float rowCosine[3] = {1, 0, 0};    // patient direction of increasing column, (0020,0037)
    float columnCosine[3] = {0, 1, 0}; // patient direction of increasing row
    bool hasPosition = false;          // (0020,0032) was read
    bool hasOrientation = false;       // (0020,0037) was read
    std::string transferSyntax; // trailing padding removed
    bool encapsulated = false;
    std::vector<std::vector<uint8_t>> fragments; // transient, empty once the reader returns
    std::vector<TagEntry> tags;
    std::string specificCharacterSet;  // raw (0008,0005) of the dataset, for dicomTextToUtf8 (charset.h)
    StoredPixelFormat stored;          // transient, reset once the reader returns
    FunctionalGroups functionalGroups; // transient, reset once the reader returns

    // Bytes one pixel occupies in `pixels` (4 for colour, 1 or 2 for greyscale).
    uint32_t bytesPerPixel() const { return isColor ? 4u : (bitsAllocated == 8 ? 1u : 2u); }
    size_t frameBytes() const { return size_t(rows) * columns * bytesPerPixel(); }
};

struct DicomImage : DicomImageFields {
    DicomImage() = default;
    DicomImage(const DicomImage&) = default;
    DicomImage& operator=(const DicomImage&) = default;
    // Moving leaves the source in the reset state.
    DicomImage(DicomImage&& other) noexcept
        : DicomImageFields(std::exchange(static_cast<DicomImageFields&>(other), {})) {}
    DicomImage& operator=(DicomImage&& other) noexcept {
        if (this != &other)
            static_cast<DicomImageFields&>(*this) = std::exchange(static_cast<DicomImageFields&>(other), {});
        return *this;
    }
};

} // namespace vel
