#pragma once
// The built-in window presets and the ways the user cycles through them.

#include <cstdint>

namespace vel {

struct WindowPreset {
    const char* nameKey; // text-table key of the preset's name
    float center, width;
};

inline constexpr int kPresetCount = 6;
inline constexpr WindowPreset kWindowPresets[kPresetCount] = {
    {"pSoft", 40, 400}, {"pLung", -600, 1500}, {"pBone", 300, 2000},
    {"pBrain", 40, 80}, {"pAbd", 50, 400},     {"pLiver", 60, 160},
};

// Fixed windows reached only through menu commands.
inline constexpr WindowPreset kAngioWindow = {"wAngio", 300, 600};
inline constexpr WindowPreset kChestWindow = {"wChest", 40, 400};

// Index of the first preset equal in both values, -1 for none.
int matchPreset(float center, float width);

// The preset after `current` in direction `dir` (+1 next, -1 previous), wrapping; from none (-1)
// the next is 0 and the previous 5.
int stepPreset(int current, int dir);

// Ctrl + horizontal motion: every 48 pixels from an anchor selects the next or previous preset; the
// anchor restarts when more than 600 ms passed since the previous motion.
class PresetMotion {
  public:
    // Number of preset steps (signed) this motion event asks for.
    int move(int x, int64_t nowMs);

  private:
    bool started_ = false;
    int anchorX_ = 0;
    int64_t lastMs_ = 0;
};

} // namespace vel
