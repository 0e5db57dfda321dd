#include "dicom/pixel_memory.h"
#include "dicom/zeroed_memory.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VEL_PIXELS_FROM_OPERATOR_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VEL_PIXELS_FROM_OPERATOR_NEW 1
#endif
#endif

#ifndef VEL_PIXELS_FROM_OPERATOR_NEW
#include <atomic>
#include <cstdint>
#include <mimalloc.h>
#endif

namespace vel {

#ifdef VEL_PIXELS_FROM_OPERATOR_NEW

// Sanitizer builds keep the buffers where the sanitizer watches them.
void* allocatePixelMemory(size_t bytes) { return ::operator new(bytes); }
void releasePixelMemory(void* p) noexcept { ::operator delete(p); }

void* allocateZeroedMemory(size_t bytes) {
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void releaseZeroedMemory(void* p, size_t) noexcept { std::free(p); }

// The sanitizer build allocates with operator new: no allocator of ours holds freed memory back.
void returnFreedMemory() noexcept {}
ReturnFreedMemory::ReturnFreedMemory() = default;
ReturnFreedMemory::~ReturnFreedMemory() = default;

#else

namespace {

// Asks for transparent huge pages on the 2 MiB pages the buffer lies in; where the system refuses,
// it gets ordinary pages. Only the pixels' address ranges are advised: mimalloc's own large-pages
// option would apply to every allocation of the process (its library stands in for malloc) and
// would pin its memory, which then never went back to the system (50 loads in one process grew
// by some 30 MB each).
void adviseHugePages([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t from = reinterpret_cast<uintptr_t>(p) & ~(kHugePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes + kHugePage - 1) & ~(kHugePage - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

} // namespace

void* allocatePixelMemory(size_t bytes) {
    void* p = mi_malloc(bytes);
    if (!p) throw std::bad_alloc();
    adviseHugePages(p, bytes);
    return p;
}

void releasePixelMemory(void* p) noexcept { mi_free(p); }

namespace {

constexpr size_t kZeroedFromSystem = size_t(1) << 20;

} // namespace

void* allocateZeroedMemory(size_t bytes) {
#if defined(__linux__)
    if (bytes >= kZeroedFromSystem) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
#elif defined(_WIN32)
    if (bytes >= kZeroedFromSystem) {
        void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!p) throw std::bad_alloc();
        return p;
    }
#endif
    void* p = mi_calloc(bytes ? bytes : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void releaseZeroedMemory(void* p, size_t bytes) noexcept {
    if (!p) return;
#if defined(__linux__)
    if (bytes >= kZeroedFromSystem) {
        munmap(p, bytes);
        return;
    }
#elif defined(_WIN32)
    if (bytes >= kZeroedFromSystem) {
        VirtualFree(p, 0, MEM_RELEASE);
        return;
    }
#endif
    mi_free(p);
}

void returnFreedMemory() noexcept { mi_collect(true); }

namespace {

std::atomic<int> releasesRunning{0};
long keptDelay = 0;

} // namespace

ReturnFreedMemory::ReturnFreedMemory() {
    if (releasesRunning.fetch_add(1) != 0) return;
    keptDelay = mi_option_get(mi_option_decommit_delay);
    mi_option_set(mi_option_decommit_delay, 0);
}

ReturnFreedMemory::~ReturnFreedMemory() {
    returnFreedMemory();
    if (releasesRunning.fetch_sub(1) == 1) mi_option_set(mi_option_decommit_delay, keptDelay);
}

#endif

} // namespace vel
