#pragma once
// Writes a synthetic 16-bit axial series as DICOM files slice_0001.dcm … into a folder, for the
// benchmarks that load from disk.

#include "dicom/dicom_writer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// `slice` gives the size, spacing, patient, window and UIDs; `uidRoot` + "." + n names each image;
// `fill` writes slice z's samples (top row first).
inline bool writeSlices(const std::filesystem::path& dir, vel::DicomSlice slice, int count,
                        const std::string& uidRoot,
                        const std::function<void(std::vector<uint16_t>&, int)>& fill) {
    std::vector<uint16_t> pixels(size_t(slice.width) * size_t(slice.height));
    for (int z = 0; z < count; ++z) {
        fill(pixels, z);
        slice.pixels = pixels;
        slice.sliceIndex = z;
        slice.sopInstanceUid = uidRoot + "." + std::to_string(z + 10);
        char name[32];
        std::snprintf(name, sizeof name, "slice_%04d.dcm", z + 1);
        if (!vel::writeDicomSlice(dir / name, slice)) return false;
    }
    return true;
}

// A CT phantom of 512 x 512 slices (0.7 mm, 1.25 mm apart) with intercept -1024: soft tissue in a
// cylinder, a bone ring that moves along z, air outside. `uidRoot` + ".0/.1/.2" are the study, series
// and frame of reference.
inline bool writeCtCylinder(const std::filesystem::path& dir, int count, const std::string& uidRoot,
                            const std::string& patient) {
    constexpr int kSize = 512;
    vel::DicomSlice s;
    s.width = s.height = kSize;
    s.spacingX = s.spacingY = 0.7f;
    s.spacingZ = 1.25f;
    s.patientName = patient;
    s.windowWidth = 400;
    s.windowLevel = 1064;
    s.studyUid = uidRoot + ".0";
    s.seriesUid = uidRoot + ".1";
    s.frameOfReferenceUid = uidRoot + ".2";
    return writeSlices(dir, s, count, uidRoot, [](std::vector<uint16_t>& pixels, int z) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float r = std::hypot(x - 256.0f, y - 256.0f);
                const bool bone = std::fabs(r - 120.0f - 10.0f * std::sin(z * 0.05f)) < 8;
                pixels[size_t(y) * kSize + size_t(x)] = bone ? 2024 : r < 200 ? 1064 : 24;
            }
    });
}

} // namespace bench
