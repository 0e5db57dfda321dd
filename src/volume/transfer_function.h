#pragma once
// Transfer tables of the volume renderer: 13 base palettes, the user's custom palette with its
// soft-edged opacity window, and the 14 presets with their shading modes.

#include "volume/vr_density.h"

#include <array>
#include <cstdint>

namespace vel {

struct TransferEntry {
    float r = 0, g = 0, b = 0, a = 0;
};

// One entry per density byte of the volume grid.
inline constexpr int kTransferSize = 256;
using TransferTable = std::array<TransferEntry, kTransferSize>;

// The custom opacity window may span the whole range the table's entries stand for.
inline constexpr float kOpacityWindowMinHu = kVrDensityMinHu;
inline constexpr float kOpacityWindowMaxHu = kVrDensityMinHu + kVrDensityRangeHu;

inline constexpr int kBaseCount = 13;
inline constexpr int kRenderPresetCount = 14;
inline constexpr int kCustomPreset = 13;

enum class ShadingMode { composite = 0, mip = 1, invertedMip = 2, minIp = 3, xray = 4, isosurface = 5 };

// The custom preset's settings with the ranges their setters enforce.
struct CustomPalette {
    int base = 3;                   // 0...12
    float lo = kOpacityWindowMinHu; // opacity window, HU, in the table's range, at most hi - 50
    float hi = kOpacityWindowMaxHu; // at least lo + 50
    float alpha = 1.0f;             // opacity multiplier 0.2...2
    float bright = 1.0f;            // colour multiplier 0.4...2
};

// Process-wide render settings; they outlive the 3D window.
struct RenderSettings {
    int preset = 3;
    ShadingMode mode = ShadingMode::composite;
    float stepScale = 1.9f; // 0.5...5
    CustomPalette custom;
};

// The Hounsfield value a table entry stands for.
float transferValue(int entry);

// Base palette k's entry for Hounsfield value b.
TransferEntry baseEntry(int k, float b);
// The custom palette's entry for b: its base, windowed with a 30 HU soft edge, scaled.
TransferEntry customEntry(const CustomPalette& custom, float b);

TransferTable basePalette(int k);
TransferTable customPalette(const CustomPalette& custom);
// Index 13 the custom palette, else the base of that index (clamped to 0...13).
TransferTable paletteForPreset(const RenderSettings& settings, int index);

// The names in the interface language (static texts).
const char* presetName(int index);
const char* baseShortName(int k);
ShadingMode shadingModeForPreset(int index);

// Clamps the index to 0...13 and sets the shading mode; the caller re-uploads the table.
void selectPreset(RenderSettings& settings, int index);

// Each setter clamps to its range first, then lo against the current hi and hi against the
// current lo. Returns true when the custom table is in use and must be recomputed.
bool setStepScale(RenderSettings& settings, float value);
bool setBase(RenderSettings& settings, int value);
bool setLo(RenderSettings& settings, float value);
bool setHi(RenderSettings& settings, float value);
bool setAlpha(RenderSettings& settings, float value);
bool setBright(RenderSettings& settings, float value);

} // namespace vel
