#pragma once
// NIfTI-1 single-file images of one unsigned byte per voxel, as masks are exchanged. Files are
// written gzip-compressed; reading accepts plain or gzip-compressed content.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct NiftiHeader {
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    float spacingX = 1.0f, spacingY = 1.0f, spacingZ = 1.0f; // mm; informative when reading
};

inline constexpr size_t kNiftiHeaderBytes = 352; // 348-byte header and the extension flag

// Parses file content (gzip-compressed or not). On failure `error` holds the reason.
bool parseNifti(std::span<const uint8_t> content, NiftiHeader& header, std::vector<uint8_t>& data,
                std::string& error);
bool readNifti(const std::filesystem::path& path, NiftiHeader& header, std::vector<uint8_t>& data,
               std::string& error);

// The uncompressed file bytes: header then data.
bool encodeNifti(const NiftiHeader& header, std::span<const uint8_t> data, std::vector<uint8_t>& out,
                 std::string& error);
// Writes the gzip-compressed file, replacing `path` only when every byte was written.
bool writeNifti(const std::filesystem::path& path, const NiftiHeader& header, std::span<const uint8_t> data,
                std::string& error);

} // namespace vel
