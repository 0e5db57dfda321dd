#pragma once
// Undo for mask edits: before each edit (a brush stroke, an eraser stroke, a fill, clearing, loading
// a file) the mask as it was is kept, run-length coded, since a mask is long runs of one value. The
// oldest states go when there are more than kMaskUndoSteps or they hold more than kMaskUndoBytes.

#include "volume/mask.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vel {

inline constexpr size_t kMaskUndoSteps = 20;
inline constexpr size_t kMaskUndoBytes = size_t(256) << 20;

class MaskHistory {
  public:
    // Keeps the mask as it is now, before an edit; a mask without a grid keeps nothing (false).
    bool record(const Mask& mask);
    // Puts back the last kept state; false when there is none or its grid is not the mask's now
    // (the volume was rebuilt), which drops the history.
    bool undo(Mask& mask);
    bool canUndo() const { return !steps_.empty(); }
    // Forgets the last kept state: the edit it was kept for did not happen (a cancelled load).
    void discardLast();
    void clear();

  private:
    struct Step {
        int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
        uint64_t count = 0;
        std::vector<uint8_t> values;   // one per run
        std::vector<uint32_t> lengths; // one per run
        size_t bytes() const { return values.size() + lengths.size() * sizeof(uint32_t); }
    };
    std::deque<Step> steps_;
    size_t bytes_ = 0;
};

} // namespace vel
