/*
 * Keeps undo states as run-length pairs in a deque, with `bytes_` holding their total coded size.
 * `record` pushes onto the back and trims from the front. `undo` pops from the back and writes its
 * runs over the mask's bytes.
 */
#include "volume/mask_history.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vel {

bool MaskHistory::record(const Mask& mask) {
    if (mask.bytes.empty()) return false;
    Step s;
    s.sizeX = mask.sizeX;
    s.sizeY = mask.sizeY;
    s.sizeZ = mask.sizeZ;
    s.count = mask.count;
    const uint8_t* p = mask.bytes.data();
    const size_t n = mask.bytes.size();
    for (size_t i = 0; i < n;) {
        const uint8_t v = p[i];
        size_t j = i + 1;
        // Caps each run at the largest uint32 value so its length fits the lengths vector.
        const size_t end = std::min(n, i + size_t(std::numeric_limits<uint32_t>::max()));
        while (j < end && p[j] == v) ++j;
        s.values.push_back(v);
        s.lengths.push_back(uint32_t(j - i));
        i = j;
    }
    bytes_ += s.bytes();
    steps_.push_back(std::move(s));
    // The newest step is always kept, even when it alone exceeds `kMaskUndoBytes`.
    while (steps_.size() > kMaskUndoSteps || (bytes_ > kMaskUndoBytes && steps_.size() > 1)) {
        bytes_ -= steps_.front().bytes();
        steps_.pop_front();
    }
    return true;
}

bool MaskHistory::undo(Mask& mask) {
    if (steps_.empty()) return false;
    Step s = std::move(steps_.back());
    steps_.pop_back();
    bytes_ -= s.bytes();
    // A grid of other sizes makes every older step unusable too, so the whole history goes.
    if (s.sizeX != mask.sizeX || s.sizeY != mask.sizeY || s.sizeZ != mask.sizeZ ||
        mask.bytes.size() != mask.voxelCount()) {
        clear();
        return false;
    }
    uint8_t* out = mask.bytes.data();
    for (size_t r = 0; r < s.values.size(); ++r) {
        // The runs add up to the recorded grid's voxel count, which equals the mask's, so the
        // writes fill exactly its bytes.
        std::memset(out, s.values[r], s.lengths[r]);
        out += s.lengths[r];
    }
    mask.count = s.count;
    ++mask.generation;
    return true;
}

void MaskHistory::discardLast() {
    if (steps_.empty()) return;
    bytes_ -= steps_.back().bytes();
    steps_.pop_back();
}

void MaskHistory::clear() {
    steps_.clear();
    bytes_ = 0;
}

} // namespace vel
