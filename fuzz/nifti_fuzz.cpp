// Arbitrary bytes as a NIfTI file's content (plain or gzip-compressed).

#include "volume/nifti.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vel::NiftiHeader header;
    std::vector<uint8_t> voxels;
    std::string error;
    vel::parseNifti(std::span<const uint8_t>(data, size), header, voxels, error);
    return 0;
}
