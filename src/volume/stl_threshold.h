#pragma once
// The threshold of the STL export dialog: the typed number when it is a plausible Hounsfield
// value, else the chosen preset (bone, soft tissue, lung, air).

#include <array>
#include <string_view>

namespace vel {

inline constexpr std::array<int, 4> kStlPresetHu = {300, 50, -500, -900};
inline constexpr float kStlMinHu = -1000.0f, kStlMaxHu = 3000.0f;

// The leading number of the first 31 characters when it lies within -1000...3000, else the value
// of preset `presetIndex` (clamped to the four presets).
float stlThreshold(std::string_view text, int presetIndex);

} // namespace vel
