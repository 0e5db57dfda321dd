/*
 * Keeps a mask's bytes, inside count and generation consistent. `createMask` and `clearMask` reset
 * it, while `paintSphere` and `replaceMask` edit it only when its sizes equal the volume's. Every
 * change of bytes bumps `generation`. The brush setters keep one rule: the eraser is only on while
 * the brush is on.
 */
#include "volume/mask.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vel {

void createMask(Mask& mask, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
    // Negative sizes become 0, so `voxelCount` cannot wrap to a huge product.
    mask.sizeX = std::max(0, sizeX);
    mask.sizeY = std::max(0, sizeY);
    mask.sizeZ = std::max(0, sizeZ);
    // A new zeroed allocation, sized afresh even when the sizes did not change.
    mask.bytes = MaskBytes(mask.voxelCount());
    mask.count = 0;
    ++mask.generation;
}

bool maskIsBound(const Mask& mask, const Volume& volume) {
    return !mask.bytes.empty() && mask.sizeX == volume.sizeX && mask.sizeY == volume.sizeY &&
           mask.sizeZ == volume.sizeZ;
}

std::span<const uint8_t> maskBytes(const Mask& mask, const Volume& volume) {
    if (!maskIsBound(mask, volume)) return {};
    return mask.bytes;
}

bool maskAt(const Mask& mask, int32_t x, int32_t y, int32_t z) {
    if (x < 0 || y < 0 || z < 0 || x >= mask.sizeX || y >= mask.sizeY || z >= mask.sizeZ) return false;
    // Guards the index against a byte vector that does not match the sizes.
    if (mask.bytes.size() != mask.voxelCount()) return false;
    return mask.bytes[mask.index(x, y, z)] != 0;
}

void clearMask(Mask& mask) {
    // A zero count is taken to mean no byte is set, so there is nothing to clear.
    if (mask.bytes.empty() || mask.count == 0) return;
    // Fresh zeroed memory rather than writing zeros: the painted pages go back to the system and
    // no other page becomes resident. Clearing never fails for want of memory: then zeros in place.
    try {
        mask.bytes = MaskBytes(mask.voxelCount());
    } catch (const std::bad_alloc&) {
        std::memset(mask.bytes.data(), 0, mask.bytes.size());
    }
    mask.count = 0;
    ++mask.generation;
}

void bindMaskToVolume(Mask& mask, const Volume& volume) {
    // A mask that already matches the volume keeps its painted voxels.
    if (maskIsBound(mask, volume)) return;
    createMask(mask, volume.sizeX, volume.sizeY, volume.sizeZ);
}

int paintSphere(Mask& mask, const Volume& volume, int32_t x, int32_t y, int32_t z, int32_t radius,
                int value) {
    if ((value != 0 && value != 1) || !maskIsBound(mask, volume)) return 0;
    // The radius used here is clamped to 1...64 whatever the caller passes.
    const int32_t r = std::clamp(radius, kMinBrushRadius, kMaxBrushRadius);
    // The extra 0.25 keeps the ball from being too thin on the axes. Example: r = 1 gives limit
    // 1.25, which takes the 6 face neighbours (distance² 1) and leaves out the edge neighbours
    // (distance² 2): 7 voxels.
    const float limit = float(r * r) + 0.25f;
    int changed = 0;
    for (int32_t dz = -r; dz <= r; ++dz) {
        // 64-bit sums cannot overflow when a centre lies near the int32 limits.
        const int64_t vz = int64_t(z) + dz;
        if (vz < 0 || vz >= mask.sizeZ) continue;
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int64_t vy = int64_t(y) + dy;
            if (vy < 0 || vy >= mask.sizeY) continue;
            for (int32_t dx = -r; dx <= r; ++dx) {
                const int64_t vx = int64_t(x) + dx;
                if (vx < 0 || vx >= mask.sizeX || float(dx * dx + dy * dy + dz * dz) > limit) continue;
                uint8_t& b = mask.bytes[mask.index(int32_t(vx), int32_t(vy), int32_t(vz))];
                // Only voxels that change state are counted. Imported values other than 1 already
                // count as inside: painting leaves them as they are, erasing sets them to 0.
                if (value == 1 && b == 0) {
                    b = 1;
                    ++mask.count;
                    ++changed;
                } else if (value == 0 && b != 0) {
                    b = 0;
                    --mask.count;
                    ++changed;
                }
            }
        }
    }
    // A stroke that changed nothing leaves `generation` alone, so display caches stay valid.
    if (changed) ++mask.generation;
    return changed;
}

bool replaceMask(Mask& mask, const Volume& volume, std::span<const uint8_t> bytes, uint64_t count) {
    if (!maskIsBound(mask, volume) || bytes.size() != mask.bytes.size()) return false;
    // The count is taken from the caller as given, not recounted from the bytes.
    std::memcpy(mask.bytes.data(), bytes.data(), bytes.size());
    mask.count = count;
    ++mask.generation;
    return true;
}

void setBrushRadius(BrushState& brush, int32_t radius) {
    brush.brushRadius = std::clamp(radius, kMinBrushRadius, kMaxBrushRadius);
}

void setBrushOn(BrushState& brush, bool on) {
    brush.brushOn = on;
    // Turning the brush off also turns off the eraser, which depends on it.
    if (!on) brush.eraserOn = false;
}

void setEraserOn(BrushState& brush, bool on) {
    brush.eraserOn = on;
    // The eraser works through the brush, so switching it on switches the brush on.
    if (on) brush.brushOn = true;
}

} // namespace vel
