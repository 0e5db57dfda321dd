#pragma once
// The 8-bit density of the volume renderer's grid: Hounsfield values -1000...2500 spread over the
// bytes 0...255. The transfer tables and the isosurface level are indexed by the same bytes.

namespace vel {

inline constexpr float kVrDensityMinHu = -1000.0f;  // byte 0
inline constexpr float kVrDensityRangeHu = 3500.0f; // from byte 0 to byte 255

} // namespace vel
