#pragma once
// The memory of the images' pixel buffers. A load fills hundreds of megabytes of fresh memory at
// once; taken in 2 MiB pages where the system offers them, that costs a fraction of faulting it in
// 4 KiB at a time, and the buffers are released to the system as usual when the images go.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

// Like operator new: never null, throws std::bad_alloc when the memory cannot be had.
void* allocatePixelMemory(size_t bytes);
void releasePixelMemory(void* p) noexcept;

template <typename T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(allocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { releasePixelMemory(p); }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

// An image's pixel bytes: a std::vector in all but where its memory comes from.
using PixelBytes = std::vector<uint8_t, PixelAllocator<uint8_t>>;

inline bool operator==(const PixelBytes& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace vel
