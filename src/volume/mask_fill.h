#pragma once
// Region growing on the mask: the flood fill within a Hounsfield range and the air draft that
// marks enclosed air. Both use explicit stacks, never recursion.

#include "volume/mask.h"
#include "volume/volume.h"

#include <cstdint>

namespace vel {

inline constexpr int64_t kFloodLimit = 3000000; // voxels a fill may add before it counts as a leak
inline constexpr int64_t kFloodLeaked = -1;
inline constexpr uint64_t kAirDraftMaxVoxels = 400000000;
inline constexpr float kAirThresholdHu = -350.0f;

// Adds the 6-connected voxels reachable from the seed (clamped into the volume) whose value lies
// in [lo, hi]; voxels already in the mask are walls. Returns the number added, 0 when nothing
// was added, kFloodLeaked when the region grew past kFloodLimit (the mask is then as before).
int64_t floodFill(Mask& mask, const Volume& volume, int32_t x, int32_t y, int32_t z, float lo, float hi);

// Replaces the mask with the enclosed air pockets (not touching a face of the volume) of at
// least 1/100 of the largest pocket. Returns the voxel count; 0 and no change when there is none.
uint64_t airDraft(Mask& mask, const Volume& volume);

} // namespace vel
