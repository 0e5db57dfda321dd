/*
 * Turns the typed threshold text into a value, falling back to a clamped preset when the text does
 * not parse or lies outside the allowed range.
 */
#include "volume/stl_threshold.h"

#include <algorithm>
#include <charconv>

namespace vel {
namespace {

constexpr size_t kMaxChars = 31;

} // namespace

float stlThreshold(std::string_view text, int presetIndex) {
    const float preset =
        float(kStlPresetHu[size_t(std::clamp(presetIndex, 0, int(kStlPresetHu.size()) - 1))]);
    text = text.substr(0, kMaxChars);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars accepts no leading plus sign, so it is stripped here: "  +250 HU" reads as 250.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc() || !(value >= kStlMinHu && value <= kStlMaxHu)) return preset;
    return value;
}

} // namespace vel
