#include "volume/vr_adaptive.h"

#include <algorithm>
#include <cmath>

namespace vel {

void AdaptiveResolution::size(int width, int height, int& outWidth, int& outHeight) const {
    outWidth = std::max(1, int(std::lround(width * scale_)));
    outHeight = std::max(1, int(std::lround(height * scale_)));
}

void AdaptiveResolution::frameDone(double seconds, double renderedScale) {
    if (!(seconds > 0) || !(renderedScale > 0)) return;
    // Time per pixel is close to constant: the scale that meets the budget goes with its square root.
    const double ideal = renderedScale * std::sqrt(budget_ / seconds);
    // Halfway towards it damps the swing of frames that differ in cost (rays through bone or air).
    const double next = scale_ + (ideal - scale_) * 0.5;
    scale_ = std::clamp(next, kMinScale, 1.0);
}

} // namespace vel
