#pragma once
// "VELDOR CLUT v1" files: the custom palette's settings as a few "key value" text lines.

#include "volume/transfer_function.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

inline constexpr size_t kClutMaxBytes = 4095;

// The settings a CLUT text holds (missing keys take their start values); nothing without the
// header line. Only the first kClutMaxBytes bytes count.
std::optional<CustomPalette> parseClut(std::string_view text);

// Applies parsed settings through the setters (base, lo, hi, alpha, bright, in this order, so lo
// is limited by the hi in force before) and selects the custom preset.
void applyClut(RenderSettings& settings, const CustomPalette& values);

// Reads and applies a file; false (nothing changed) when it cannot be read or has no header.
bool loadClut(RenderSettings& settings, const std::filesystem::path& path);

// The text saveClut writes, LF line ends.
std::string clutText(const CustomPalette& custom);

// Writes the custom settings, replacing `path` only when the whole file was written.
bool saveClut(const std::filesystem::path& path, const CustomPalette& custom);

} // namespace vel
