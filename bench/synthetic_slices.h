#pragma once
// Writes a synthetic 16-bit axial series as DICOM files slice_0001.dcm … into a folder, for the
// benchmarks that load from disk.

#include "dicom/dicom_writer.h"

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

} // namespace bench
