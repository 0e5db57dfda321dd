#pragma once
// The volume renderer's per-frame inputs and its CPU ray caster: the same per-pixel algorithm as the
// GLSL program, on the same quantised grids with the same trilinear, clamped sampling. It is the
// reference the GPU output is tested against and the renderer where OpenGL 3.3 is missing.

#include "volume/transfer_function.h"
#include "volume/vr_camera.h"
#include "volume/vr_volume.h"

#include <cstdint>
#include <vector>

namespace vel {

inline constexpr float kIsoValues[3] = {300.0f, 50.0f, -200.0f};
inline constexpr int kRegionModes = 3; // 0 off, 1 only the region, 2 the region in colour

// The active 2D image drawn inside the volume: RGBA rows, and the plane it lies in.
struct VrSlice {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    int axis = 0; // 0 z, 1 y, 2 x
    float position = 0;
    bool present() const { return width > 0 && height > 0 && !rgba.empty(); }
};

// Process-wide render settings of the 3D view; they survive closing the window.
struct VrSettings {
    RenderSettings render; // preset, shading mode, step scale, custom palette
    float clip = 1.0f;     // the clip box is [0.5 - clip/2, 0.5 + clip/2] in texture space
    int isoIndex = 0;      // into kIsoValues
    VrLight light;
    int regionMode = 0;
    bool sliceOn = false;
    uint64_t maskCountSeen = 0; // mask voxels seen at the previous frame
};

// The transfer table in use and the density range where its opacity is not negligible.
struct VrTransfer {
    TransferTable table{};
    float aLo = 0, aHi = 1;
    // Densities past which the table's colour no longer changes: a MIP ray whose maximum has
    // reached `flatAbove`, or a MinIP ray whose minimum has reached `flatBelow`, keeps its colour.
    float flatAbove = 2, flatBelow = -1;
};
VrTransfer makeTransfer(const TransferTable& table);

// The per-frame block of twelve four-float groups the GLSL program reads as a uniform block.
struct RenderConstants {
    float eye[4], right[4], up[4], forward[4];
    float tanHalfFov, stepScale, aspect, one;
    float clipLo, clipHi, mode, gradient;
    float bricks[4];
    float aLo, aHi, iso, lightOn;
    float lightDir[4];
    float slice[4];  // on, axis, position, 0
    float region[4]; // mode, 0, 0, 0
    float half[4];
};
static_assert(sizeof(RenderConstants) == 192);

RenderConstants makeRenderConstants(const VrSettings& settings, const VrCamera& camera, const VrVolume& vol,
                                    const VrTransfer& transfer, const VrSlice& slice, int width, int height);

// A mask that starts to hold voxels switches the region display on (once per filling).
void applyAutoRegion(VrSettings& settings, uint64_t maskCount);

struct VrScene {
    const VrVolume& volume;
    const VrTransfer& transfer;
    const VrSlice& slice;
};

// Rows firstRow...endRow - 1 of a frame of width x height pixels as 0xFFRRGGBB into `out` (the
// frame's top row; rows `stride` pixels apart). Rows are spread over `threads` threads (0: every core).
void renderVrCpu(const VrScene& scene, const RenderConstants& k, int width, int height, uint32_t* out,
                 int stride, int firstRow, int endRow, unsigned threads = 0);

// The colour of one pixel, channels 0...1 (exposed for the tests).
Vec3 renderVrPixel(const VrScene& scene, const RenderConstants& k, int x, int y, int width, int height);

} // namespace vel
