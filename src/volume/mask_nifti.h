#pragma once
// The mask as a NIfTI file in the editing volume's geometry, with the axis flips that relate
// file voxels to mask voxels.

#include "volume/mask.h"
#include "volume/volume.h"

#include <filesystem>
#include <string>

namespace vel {

// File voxel (i, j, k) is mask voxel (fx ? X-1-i : i, fy ? Y-1-j : j, fz ? Z-1-k : k).
struct NiftiFlags {
    bool fx = false, fy = false, fz = false;
};

// The flags used for writing and reading alike, so a written file reads back as the same mask.
NiftiFlags niftiFlagsForVolume(const Volume& volume);

// Writes the bound, non-empty mask with the volume's sizes and spacing.
bool writeMaskNifti(const std::filesystem::path& path, const Mask& mask, const Volume& volume,
                    NiftiFlags flags, std::string& error);

// Reads a file of the volume's sizes into a fresh mask; the mask is changed only on success.
bool importMaskNifti(const std::filesystem::path& path, Mask& mask, const Volume& volume, NiftiFlags flags,
                     std::string& error);

} // namespace vel
