#pragma once
// Small synthetic axial series for the volume tests: every voxel's stored value comes from a
// function of its position, slice k lies at z = k * step along the normal.

#include "dicom/series.h"

#include <cstdint>
#include <functional>
#include <string>

namespace volume_test {

using VoxelFn = std::function<int16_t(int x, int y, int z)>;

struct SeriesShape {
    int columns = 4, rows = 3, slices = 5;
    float step = 2.0f;    // mm between slices
    float normalZ = 1.0f; // slice normal (0, 0, normalZ)
    float columnCosineY = 1.0f;
    float slope = 1.0f, intercept = 0.0f;
    std::string uid = "1.2.3";
};

inline vel::DicomImage makeSlice(const SeriesShape& s, int k, const VoxelFn& value) {
    vel::DicomImage im;
    im.rows = uint32_t(s.rows);
    im.columns = uint32_t(s.columns);
    im.pixelSigned = true;
    im.rescaleSlope = s.slope;
    im.rescaleIntercept = s.intercept;
    im.windowCenter = 40;
    im.windowWidth = 400;
    im.instanceNumber = k + 1;
    im.seriesUid = s.uid;
    im.seriesDescription = "Synthetic";
    im.modality = "CT";
    im.pixelSpacingX = 0.5f;
    im.pixelSpacingY = 0.75f;
    im.sliceThickness = s.step;
    im.imagePosition[2] = float(k) * s.step * s.normalZ;
    im.sliceNormal[2] = s.normalZ;
    im.columnCosineY = s.columnCosineY;
    im.pixels.resize(size_t(s.rows) * size_t(s.columns) * 2);
    for (int y = 0; y < s.rows; ++y)
        for (int x = 0; x < s.columns; ++x) {
            const uint16_t v = uint16_t(value(x, y, k));
            im.pixels[(size_t(y) * size_t(s.columns) + size_t(x)) * 2] = uint8_t(v & 0xFF);
            im.pixels[(size_t(y) * size_t(s.columns) + size_t(x)) * 2 + 1] = uint8_t(v >> 8);
        }
    return im;
}

// Slices in spatial order unless `reverse`.
inline vel::Series makeSeries(const SeriesShape& s, const VoxelFn& value, bool reverse = false) {
    vel::Series series;
    for (int i = 0; i < s.slices; ++i)
        series.images.push_back(makeSlice(s, reverse ? s.slices - 1 - i : i, value));
    return series;
}

// A value that identifies its voxel: 100 * z + 10 * y + x.
inline int16_t voxelId(int x, int y, int z) { return int16_t(100 * z + 10 * y + x); }

// A bone ball in soft tissue inside air, 40 x 32 x `slices`, 1 mm voxels: the 3D windows' phantom.
inline vel::Series vrPhantom(int slices = 24) {
    SeriesShape s;
    s.columns = 40;
    s.rows = 32;
    s.slices = slices;
    s.step = 1.0f;
    vel::Series series = makeSeries(s, [](int x, int y, int z) {
        const int dx = x - 20, dy = y - 16, dz = z - 12;
        if (dx * dx + dy * dy + dz * dz <= 36) return int16_t(900);
        if (x >= 4 && x < 36 && y >= 4 && y < 28 && z >= 2 && z < 22) return int16_t(40);
        return int16_t(-1000);
    });
    for (vel::DicomImage& im : series.images) im.pixelSpacingX = im.pixelSpacingY = 1.0f;
    return series;
}

} // namespace volume_test
