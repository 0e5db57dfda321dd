#pragma once
// The segmentation mask: one byte per voxel of the editing volume, bound to it by dimensions
// only. Editing writes 0 and 1; imported files may bring other non-zero values, kept as they are.

#include "dicom/zeroed_memory.h"
#include "volume/grid_index.h"
#include "volume/volume.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace vel {

// Memory that comes zeroed from the system, and value-initialisation that writes nothing into it: a
// fresh mask of a large volume takes no memory page until a voxel is painted. Grow such a vector only
// into a fresh allocation (a new vector, or past its capacity): bytes it held before are not cleared.
template <typename T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U> ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(allocateZeroedMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { releaseZeroedMemory(p, n * sizeof(T)); }
    template <typename U> void construct(U*) noexcept {}
    template <typename U, typename... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

using MaskBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

struct Mask {
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    MaskBytes bytes;        // (x, y, z) at index(x, y, z); non-zero = inside
    uint64_t count = 0;     // voxels inside
    int32_t generation = 0; // bumped whenever bytes change; display caches compare it

    size_t voxelCount() const { return size_t(sizeX) * size_t(sizeY) * size_t(sizeZ); }
    size_t index(int32_t x, int32_t y, int32_t z) const {
        return gridIndex(size_t(x), size_t(y), size_t(z), size_t(sizeX), size_t(sizeY));
    }
};

// The brush of the MPR window and of the main window's mask edit mode.
struct BrushState {
    bool brushOn = false;
    bool eraserOn = false;
    int32_t brushRadius = 5; // voxels, 1...64
};

inline constexpr int32_t kMinBrushRadius = 1;
inline constexpr int32_t kMaxBrushRadius = 64;

void createMask(Mask& mask, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
bool maskIsBound(const Mask& mask, const Volume& volume);
// The bytes while the mask is bound to the volume, else an empty span.
std::span<const uint8_t> maskBytes(const Mask& mask, const Volume& volume);
bool maskAt(const Mask& mask, int32_t x, int32_t y, int32_t z);
void clearMask(Mask& mask);
// Gives the mask a fresh empty grid when it is not bound to the volume's dimensions.
void bindMaskToVolume(Mask& mask, const Volume& volume);

// Sets (value 1) or clears (value 0) a ball of voxels; returns how many changed.
int paintSphere(Mask& mask, const Volume& volume, int32_t x, int32_t y, int32_t z, int32_t radius, int value);
// Takes a whole byte grid of the bound size; false (mask unchanged) when it does not fit.
bool replaceMask(Mask& mask, const Volume& volume, std::span<const uint8_t> bytes, uint64_t count);

void setBrushRadius(BrushState& brush, int32_t radius);
void setBrushOn(BrushState& brush, bool on);
void setEraserOn(BrushState& brush, bool on);

} // namespace vel
