/*
 * Finds and steps through the built-in window presets, and turns Ctrl-drag motion into signed
 * preset steps counted from a moving anchor.
 */
#include "ui/window_presets.h"

namespace vel {

namespace {
constexpr int kMotionStep = 48;
constexpr int64_t kMotionRestartMs = 600;
} // namespace

int matchPreset(float center, float width) {
    for (int i = 0; i < kPresetCount; ++i)
        if (kWindowPresets[i].center == center && kWindowPresets[i].width == width) return i;
    return -1;
}

int stepPreset(int current, int dir) {
    if (current < 0 || current >= kPresetCount) return dir > 0 ? 0 : kPresetCount - 1;
    // Adding the count before the second modulo keeps the result non-negative: from 0 backwards,
    // (−1 % 6 + 6) % 6 = 5.
    return ((current + (dir > 0 ? 1 : -1)) % kPresetCount + kPresetCount) % kPresetCount;
}

int PresetMotion::move(int x, int64_t nowMs) {
    if (!started_ || nowMs - lastMs_ > kMotionRestartMs) anchorX_ = x;
    started_ = true;
    lastMs_ = nowMs;
    int steps = 0;
    // Anchor 100 and x 200 give two steps and anchor 196, so the 4-pixel remainder carries over.
    while (x - anchorX_ >= kMotionStep) {
        anchorX_ += kMotionStep;
        ++steps;
    }
    while (anchorX_ - x >= kMotionStep) {
        anchorX_ -= kMotionStep;
        --steps;
    }
    return steps;
}

} // namespace vel
