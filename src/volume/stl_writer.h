#pragma once
// Binary STL files of the extracted triangles.

#include "volume/marching_cubes.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vel {

inline constexpr size_t kStlHeaderBytes = 84;
inline constexpr size_t kStlTriangleBytes = 50;

// Writes every three vertices as one facet whose normal is the normalized sum of theirs.
// The target is replaced only when the whole file was written; `triangles` gets the count.
bool writeBinaryStl(const std::filesystem::path& path, const std::vector<StlVertex>& vertices,
                    uint32_t& triangles);

} // namespace vel
