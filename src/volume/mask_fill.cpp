/*
 * Grows regions over linear voxel indices, using explicit stacks in place of recursion.
 * `floodFill` writes 1 straight into the mask and records every voxel it adds, so it can take them
 * back when the region passes `kFloodLimit`. `airDraft` labels the 6-connected components of air
 * voxels in a separate byte grid, walking each one with `walkAir`. It makes two passes and then
 * swaps that grid in as the mask's bytes.
 */
#include "volume/mask_fill.h"

#include "dicom/modality_value.h"

#include <algorithm>
#include <vector>

namespace vel {
namespace {

constexpr size_t kStackReserve = 65536;

// Walks the six face neighbours of a voxel index in the order -x, +x, -y, +y, -z, +z.
template <typename Visit> void forEachNeighbour(const Volume& v, size_t index, Visit&& visit) {
    // Splits the index as index = x + sizeX * (y + sizeY * z).
    const size_t sx = size_t(v.sizeX), plane = sx * size_t(v.sizeY);
    const size_t x = index % sx, y = (index / sx) % size_t(v.sizeY), z = index / plane;
    if (x > 0) visit(index - 1);
    if (x + 1 < sx) visit(index + 1);
    if (y > 0) visit(index - sx);
    if (y + 1 < size_t(v.sizeY)) visit(index + sx);
    if (z > 0) visit(index - plane);
    if (z + 1 < size_t(v.sizeZ)) visit(index + plane);
}

float huOf(const Volume& v, size_t index) {
    // Converts the stored value with the volume's rescale slope and intercept.
    return modalityValue(float(v.valueAt(index)), v.rescaleSlope, v.rescaleIntercept);
}

bool isAir(const Volume& v, size_t index) { return huOf(v, index) < kAirThresholdHu; }

bool onFace(const Volume& v, size_t index) {
    const size_t sx = size_t(v.sizeX), plane = sx * size_t(v.sizeY);
    const size_t x = index % sx, y = (index / sx) % size_t(v.sizeY), z = index / plane;
    return x == 0 || y == 0 || z == 0 || x + 1 == sx || y + 1 == size_t(v.sizeY) || z + 1 == size_t(v.sizeZ);
}

// The component's voxel count, and whether any of its voxels lies on the volume's outer faces.
struct AirComponent {
    uint64_t size = 0;
    bool touchesFace = false;
};

// Relabels one air component from `from` to `to` in `label` (1 byte per voxel) and measures it.
AirComponent walkAir(const Volume& v, size_t seed, MaskBytes& label, uint8_t from, uint8_t to,
                     std::vector<size_t>& stack) {
    AirComponent c;
    // Voxels are relabelled before they are pushed, so each one enters the stack once.
    label[seed] = to;
    stack.push_back(seed);
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        ++c.size;
        if (!c.touchesFace && onFace(v, i)) c.touchesFace = true;
        forEachNeighbour(v, i, [&](size_t n) {
            // Only voxels still labelled `from` spread the walk, so a component already labelled
            // `to` is not entered again.
            if (label[n] == from && isAir(v, n)) {
                label[n] = to;
                stack.push_back(n);
            }
        });
    }
    return c;
}

} // namespace

int64_t floodFill(Mask& mask, const Volume& volume, int32_t x, int32_t y, int32_t z, float lo, float hi) {
    // `!(lo <= hi)` also turns away NaN bounds.
    if (!maskIsBound(mask, volume) || !volume.hasVoxels() || !(lo <= hi)) return 0;
    // A seed outside the volume moves to the nearest voxel.
    x = std::clamp(x, 0, volume.sizeX - 1);
    y = std::clamp(y, 0, volume.sizeY - 1);
    z = std::clamp(z, 0, volume.sizeZ - 1);
    const size_t seed = mask.index(x, y, z);
    auto inRange = [&](size_t i) {
        const float hu = huOf(volume, i);
        return hu >= lo && hu <= hi;
    };
    // A seed already inside the mask, or outside the range, adds nothing and leaves `generation`
    // unchanged.
    if (mask.bytes[seed] != 0 || !inRange(seed)) return 0;

    std::vector<size_t> stack, added;
    stack.reserve(kStackReserve);
    added.reserve(kStackReserve);
    mask.bytes[seed] = 1;
    ++mask.count;
    stack.push_back(seed);
    added.push_back(seed);
    // Growth stops as soon as the added voxels exceed the limit, even with voxels left on the
    // stack.
    while (!stack.empty() && int64_t(added.size()) <= kFloodLimit) {
        const size_t i = stack.back();
        stack.pop_back();
        forEachNeighbour(volume, i, [&](size_t n) {
            if (mask.bytes[n] == 0 && inRange(n)) {
                mask.bytes[n] = 1;
                ++mask.count;
                stack.push_back(n);
                added.push_back(n);
            }
        });
    }
    // Every recorded voxel was 0 before this fill, so setting it back to 0 restores the mask.
    // `generation` still changes because the bytes were written in between.
    if (int64_t(added.size()) > kFloodLimit) {
        for (size_t i : added) {
            if (mask.bytes[i] != 0) {
                mask.bytes[i] = 0;
                --mask.count;
            }
        }
        ++mask.generation;
        return kFloodLeaked;
    }
    ++mask.generation;
    return int64_t(added.size());
}

// Components are not stored (noise can make millions of them): a first pass finds the largest
// enclosed one, a second keeps the big enough ones by walking them again from their first voxel.
uint64_t airDraft(Mask& mask, const Volume& volume) {
    // Volumes above `kAirDraftMaxVoxels` are refused, since the label grid takes one byte per
    // voxel.
    if (!maskIsBound(mask, volume) || !volume.hasVoxels() || volume.voxelCount() > kAirDraftMaxVoxels)
        return 0;
    constexpr uint8_t kNew = 0, kSeen = 1, kKept = 2;
    const size_t n = volume.voxelCount();
    // Labels live apart from the mask, so the mask is left as it was until the final swap.
    MaskBytes label(n, kNew);
    std::vector<size_t> stack;
    stack.reserve(kStackReserve);
    uint64_t largest = 0;
    for (size_t i = 0; i < n; ++i) {
        if (label[i] != kNew || !isAir(volume, i)) continue;
        const AirComponent c = walkAir(volume, i, label, kNew, kSeen, stack);
        // Air that touches a face counts as outside air and never sets the size scale.
        if (!c.touchesFace) largest = std::max(largest, c.size);
    }
    // With no enclosed air the mask is left unchanged.
    if (largest == 0) return 0;

    // One hundredth of the largest pocket: largest = 250000 gives 2500; largest = 50 gives 1.
    const uint64_t minSize = std::max<uint64_t>(1, largest / 100);
    // After the reset, the second pass meets the same components in the same order.
    std::fill(label.begin(), label.end(), kNew);
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        if (label[i] != kNew || !isAir(volume, i)) continue;
        const AirComponent c = walkAir(volume, i, label, kNew, kSeen, stack);
        if (c.touchesFace || c.size < minSize) continue;
        // Walks the component just marked `kSeen` from the same voxel i, turning exactly that
        // component into `kKept`.
        walkAir(volume, i, label, kSeen, kKept, stack);
        total += c.size;
    }
    // The label grid becomes the mask's bytes by swap, and the old bytes are released with
    // `label`.
    for (uint8_t& b : label) b = b == kKept ? 1 : 0;
    mask.bytes.swap(label);
    mask.count = total;
    ++mask.generation;
    return total;
}

} // namespace vel
