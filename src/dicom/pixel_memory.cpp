#include "dicom/pixel_memory.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VEL_PIXELS_FROM_OPERATOR_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VEL_PIXELS_FROM_OPERATOR_NEW 1
#endif
#endif

#ifndef VEL_PIXELS_FROM_OPERATOR_NEW
#include <mimalloc.h>
#endif

namespace vel {

#ifdef VEL_PIXELS_FROM_OPERATOR_NEW

// Sanitizer builds keep the buffers where the sanitizer watches them.
void* allocatePixelMemory(size_t bytes) { return ::operator new(bytes); }
void releasePixelMemory(void* p) noexcept { ::operator delete(p); }

#else

namespace {

// mimalloc asks for transparent huge pages (madvise) on the memory it maps when this option is on;
// where the system refuses, it gets ordinary pages.
bool enableLargePages() {
    mi_option_enable(mi_option_large_os_pages);
    return true;
}

} // namespace

void* allocatePixelMemory(size_t bytes) {
    static const bool largePages = enableLargePages();
    (void)largePages;
    void* p = mi_malloc(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void releasePixelMemory(void* p) noexcept { mi_free(p); }

#endif

} // namespace vel
