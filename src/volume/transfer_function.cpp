/*
 * Builds the 256-entry colour and opacity tables that the volume renderer uploads. Each entry's
 * density byte is mapped to a Hounsfield value, then run through one of 13 piecewise base palettes
 * or through the custom palette. The custom palette scales a chosen base and fades it outside the
 * user's window. Presets 0 to 12 reuse the base of the same index and get their shading mode by
 * index, while preset 13 is the custom palette. The setters clamp each RenderSettings field to its
 * range and report whether the custom table must be rebuilt.
 */
#include "volume/transfer_function.h"

#include "load/text_table.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinWindow = 50.0f;
constexpr float kSoftEdgeHu = 30.0f;

// Indexed by preset, 0 to 13; presetName clamps before indexing, so an out-of-range preset gets
// the name of the nearest end.
constexpr const char* kPresetKeys[kRenderPresetCount] = {
    "tfBones",  "pSoft",   "tfSkin",     "tfBoneSkin", "wAngio",   "tfAirways",    "tfBonesBw",
    "tfSkinBw", "tfMipBw", "tfMipBwInv", "tfMinipBw",  "tfXrayBw", "vrIsoSurface", "tfCustom"};
// A base's name: its text key, or a name that reads the same in every language.
struct BaseName {
    const char* key;
    const char* fixed;
};
// Each base sets exactly one of key and fixed; baseShortName looks up the key and otherwise
// returns the fixed name.
constexpr BaseName kBaseNames[kBaseCount] = {
    {"tfBones", nullptr}, {"tfbTissue", nullptr},  {"tfSkin", nullptr},    {"tfbBoneSkin", nullptr},
    {"wAngio", nullptr},  {"tfbAirways", nullptr}, {"tfBonesBw", nullptr}, {"tfSkinBw", nullptr},
    {nullptr, "MIP"},     {"tfbMipInv", nullptr},  {nullptr, "MinIP"},     {nullptr, "X-Ray"},
    {nullptr, "ISO"}};

TransferEntry rgba(float r, float g, float b, float a) { return {r, g, b, a}; }
TransferEntry grey(float g, float a) { return {g, g, g, a}; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// std::clamp passes a NaN through; a setting must never hold one.
float clampSetting(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

// Opacity rises with the square of the distance above 200 HU: 0.03 at 200, 0.03 + 0.95 * 0.25 ≈
// 0.27 at 400, and 0.98 from 600 up; callers use it only above 200.
float boneOpacity(float b) {
    const float e = std::min((b - 200.0f) / 400.0f, 1.0f);
    return e * e * 0.95f + 0.03f;
}

// Base 3: bone, then soft tissue over it, then skin over that.
TransferEntry boneAndSkin(float b) {
    TransferEntry e;
    if (b > 1500)
        e = rgba(1.0f, 0.98f, 0.93f, 0.9f * std::min((b - 1500) / 600, 1.0f) + 0.08f);
    else if (b > 200)
        e = rgba(0.95f, 0.92f, 0.82f, boneOpacity(b));
    // Later assignments win, so the soft-tissue band replaces bone between 200 and 250 HU, and the
    // skin band replaces soft tissue between -100 and -20; each band is a half sine, peaking at 75
    // HU (alpha 0.1) and at -185 HU (alpha 0.22).
    if (b > -100 && b < 250) e = rgba(0.9f, 0.58f, 0.42f, 0.1f * std::sin(kPi * (b + 100) / 350));
    if (b > -350 && b < -20) e = rgba(0.93f, 0.7f, 0.52f, 0.22f * std::sin(kPi * (b + 350) / 330));
    return e;
}

// Fully opaque bands for the isosurface preset; values at or below -350 HU stay transparent.
TransferEntry isoEntry(float b) {
    if (b > 1500) return rgba(1.0f, 0.98f, 0.93f, 1);
    if (b > 200) return rgba(0.95f, 0.92f, 0.82f, 1);
    if (b > 0) return rgba(0.85f, 0.55f, 0.45f, 1);
    if (b > -350) return rgba(0.92f, 0.72f, 0.58f, 1);
    return {};
}

// Whether a changed setting alters the table in use.
bool customChanged(const RenderSettings& s) { return s.preset == kCustomPreset; }

} // namespace

// Spreads entries 0 to 255 linearly over the density range: entry 0 stands for kVrDensityMinHu and
// entry 255 for kVrDensityMinHu + kVrDensityRangeHu.
float transferValue(int entry) { return float(entry) / 255.0f * kVrDensityRangeHu + kVrDensityMinHu; }

TransferEntry baseEntry(int k, float b) {
    switch (k) {
    case 0:
        return b > 200 ? rgba(0.95f, 0.92f, 0.82f, boneOpacity(b)) : TransferEntry{};
    case 1:
        return b > -200 && b < 400 ? rgba(0.85f, 0.55f, 0.45f, 0.35f * std::sin(kPi * (b + 200) / 600))
                                   : TransferEntry{};
    case 2:
        return b > -500 && b < -20 ? rgba(0.92f, 0.72f, 0.58f, 0.5f * std::sin(kPi * (b + 500) / 480))
                                   : TransferEntry{};
    case 3:
        return boneAndSkin(b);
    case 4:
        return b > 250 ? rgba(1.0f, 0.15f, 0.15f, 0.85f * std::min((b - 250) / 300, 1.0f)) : TransferEntry{};
    case 5:
        return b > -950 && b < -700 ? rgba(0.1f, 0.9f, 1.0f, 0.8f * std::sin(kPi * (b + 950) / 250))
                                    : TransferEntry{};
    case 6:
        return b > 150 ? rgba(1, 1, 1, std::min((b - 150) / 350, 1.0f)) : TransferEntry{};
    case 7:
        return b > -500 && b < -20 ? rgba(1, 1, 1, 0.55f * std::sin(kPi * (b + 500) / 480)) : TransferEntry{};
    // Bases 8 and 9 share one grey ramp, and only the shading mode chosen per preset tells them
    // apart; for example b = 325 gives (325 - 150) / 350 = 0.5.
    case 8:
    case 9:
        return grey(clamp01((b - 150) / 350), 1);
    case 10:
        return grey(1 - clamp01((b + 1000) / 1400), 1);
    case 11:
        // The x-ray base carries zero alpha; it sets only a grey level.
        return grey(clamp01((b + 200) / 800), 0);
    case 12:
        return isoEntry(b);
    default:
        return {};
    }
}

TransferEntry customEntry(const CustomPalette& c, float b) {
    TransferEntry e = baseEntry(c.base, b);
    float w = 1.0f;
    // The window fades linearly over 30 HU on each side: with lo = 100, b = 85 gives w = 0.5, and
    // b = 70 or below gives 0.
    if (b < c.lo)
        w = std::max(0.0f, 1.0f - (c.lo - b) / kSoftEdgeHu);
    else if (b > c.hi)
        w = std::max(0.0f, 1.0f - (b - c.hi) / kSoftEdgeHu);
    // Brightness scales colour only, while opacity is scaled by alpha and the fade; each channel
    // is capped at 1, so bright = 2 on a 0.95 channel still gives 1.
    e.r = std::min(1.0f, e.r * c.bright);
    e.g = std::min(1.0f, e.g * c.bright);
    e.b = std::min(1.0f, e.b * c.bright);
    e.a = std::min(1.0f, e.a * c.alpha * w);
    return e;
}

TransferTable basePalette(int k) {
    TransferTable t;
    for (int i = 0; i < kTransferSize; ++i) t[size_t(i)] = baseEntry(k, transferValue(i));
    return t;
}

TransferTable customPalette(const CustomPalette& custom) {
    TransferTable t;
    for (int i = 0; i < kTransferSize; ++i) t[size_t(i)] = customEntry(custom, transferValue(i));
    return t;
}

// An index outside 0 to 13 is clamped first, so a negative index yields base 0 and a large one the
// custom palette.
TransferTable paletteForPreset(const RenderSettings& settings, int index) {
    index = std::clamp(index, 0, kCustomPreset);
    return index == kCustomPreset ? customPalette(settings.custom) : basePalette(index);
}

const char* presetName(int index) {
    return lookupText(kPresetKeys[std::clamp(index, 0, kRenderPresetCount - 1)]);
}
const char* baseShortName(int k) {
    const BaseName& name = kBaseNames[std::clamp(k, 0, kBaseCount - 1)];
    return name.key ? lookupText(name.key) : name.fixed;
}

// Only presets 8 to 12 get a special mode; the other bases and the custom preset (13) use
// composite shading, whichever base the custom palette uses.
ShadingMode shadingModeForPreset(int index) {
    switch (index) {
    case 8:
        return ShadingMode::mip;
    case 9:
        return ShadingMode::invertedMip;
    case 10:
        return ShadingMode::minIp;
    case 11:
        return ShadingMode::xray;
    case 12:
        return ShadingMode::isosurface;
    default:
        return ShadingMode::composite;
    }
}

void selectPreset(RenderSettings& settings, int index) {
    settings.preset = std::clamp(index, 0, kCustomPreset);
    settings.mode = shadingModeForPreset(settings.preset);
}

// Like every setter here, this returns whether the custom preset is active, which tells the caller
// to rebuild the custom table.
bool setStepScale(RenderSettings& s, float value) {
    s.stepScale = clampSetting(value, 0.5f, 5.0f);
    return customChanged(s);
}

bool setBase(RenderSettings& s, int value) {
    s.custom.base = std::clamp(value, 0, kBaseCount - 1);
    return customChanged(s);
}

// The value is first clamped to the table's range, then held at least 50 HU below hi: with hi =
// 400, asking for 380 stores 350.
bool setLo(RenderSettings& s, float value) {
    s.custom.lo =
        std::min(s.custom.hi - kMinWindow, clampSetting(value, kOpacityWindowMinHu, kOpacityWindowMaxHu));
    return customChanged(s);
}

// Mirrors setLo: a value within 50 HU of lo is raised to lo + 50, so each call leaves hi at least
// 50 above the current lo.
bool setHi(RenderSettings& s, float value) {
    s.custom.hi =
        std::max(s.custom.lo + kMinWindow, clampSetting(value, kOpacityWindowMinHu, kOpacityWindowMaxHu));
    return customChanged(s);
}

bool setAlpha(RenderSettings& s, float value) {
    s.custom.alpha = clampSetting(value, 0.2f, 2.0f);
    return customChanged(s);
}

bool setBright(RenderSettings& s, float value) {
    s.custom.bright = clampSetting(value, 0.4f, 2.0f);
    return customChanged(s);
}

} // namespace vel
