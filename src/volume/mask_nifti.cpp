/*
 * Moves the mask to and from NIfTI files through `reorder`, which mirrors the axes chosen by
 * `NiftiFlags`. Writing needs a bound, non-empty mask, and the header takes the volume's sizes and
 * spacing. Importing checks the file's sizes against the volume, reorders the bytes and counts the
 * non-zero ones. Only after all that does it rebuild the mask.
 */
#include "volume/mask_nifti.h"

#include "volume/grid_index.h"
#include "volume/nifti.h"
#include "volume/table_text.h"

#include <cstdio>
#include <vector>

namespace vel {
namespace {

// Copies between file order and mask order; the mapping is its own inverse.
void reorder(std::span<const uint8_t> from, std::vector<uint8_t>& to, int32_t sx, int32_t sy, int32_t sz,
             NiftiFlags f) {
    // Assumes `from` holds sx * sy * sz bytes. Rows map whole onto rows, and x is mirrored inside
    // each row when fx is set.
    to.resize(from.size());
    for (int32_t k = 0; k < sz; ++k) {
        // Each flip is a mirror of one axis, and mirroring twice gives the identity; this is why
        // the same call converts both ways.
        const int32_t z = f.fz ? sz - 1 - k : k;
        for (int32_t j = 0; j < sy; ++j) {
            const int32_t y = f.fy ? sy - 1 - j : j;
            const uint8_t* src = from.data() + gridIndex(0, size_t(j), size_t(k), size_t(sx), size_t(sy));
            uint8_t* dst = to.data() + gridIndex(0, size_t(y), size_t(z), size_t(sx), size_t(sy));
            for (int32_t i = 0; i < sx; ++i) dst[f.fx ? sx - 1 - i : i] = src[i];
        }
    }
}

} // namespace

// x is always mirrored, y is mirrored unless the volume's rows are flipped, and z is mirrored when
// its slices are flipped.
NiftiFlags niftiFlagsForVolume(const Volume& volume) { return {true, !volume.flipY, volume.flipZ}; }

bool writeMaskNifti(const std::filesystem::path& path, const Mask& mask, const Volume& volume,
                    NiftiFlags flags, std::string& error) {
    if (!maskIsBound(mask, volume) || mask.count == 0) {
        error = tableText("maskEmptyErr");
        return false;
    }
    std::vector<uint8_t> fileOrder;
    reorder(mask.bytes, fileOrder, mask.sizeX, mask.sizeY, mask.sizeZ, flags);
    const NiftiHeader header{mask.sizeX,      mask.sizeY,      mask.sizeZ,
                             volume.spacingX, volume.spacingY, volume.spacingZ};
    return writeNifti(path, header, fileOrder, error);
}

bool importMaskNifti(const std::filesystem::path& path, Mask& mask, const Volume& volume, NiftiFlags flags,
                     std::string& error) {
    NiftiHeader header;
    std::vector<uint8_t> data;
    if (!readNifti(path, header, data, error)) return false;
    if (header.sizeX != volume.sizeX || header.sizeY != volume.sizeY || header.sizeZ != volume.sizeZ) {
        error = tableText("maskSizeDiff", header.sizeX, header.sizeY, header.sizeZ, volume.sizeX,
                          volume.sizeY, volume.sizeZ);
        return false;
    }
    std::vector<uint8_t> maskOrder;
    reorder(data, maskOrder, header.sizeX, header.sizeY, header.sizeZ, flags);
    uint64_t count = 0;
    // Any non-zero byte counts as inside, matching the mask's rule.
    for (uint8_t b : maskOrder) count += b != 0;
    // The mask is first touched here, after the read and the size check have passed, so on failure
    // it stays as it was. The fresh mask has the volume's sizes, which lets `replaceMask` accept
    // the bytes.
    createMask(mask, volume.sizeX, volume.sizeY, volume.sizeZ);
    replaceMask(mask, volume, maskOrder, count);
    return true;
}

} // namespace vel
