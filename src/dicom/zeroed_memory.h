#pragma once
// Memory handed back to the system: zero-filled blocks that cost nothing until written, and a
// collection of what threads that have ended allocated and another thread freed.

#include <cstddef>

namespace vel {

// Zero-filled memory. Large blocks come straight from the system, so their pages take no memory
// until written and go back to the system when released; a general allocator would clear memory it
// reuses, which makes every page resident at once.
void* allocateZeroedMemory(size_t bytes);
// `bytes` as given to allocateZeroedMemory.
void releaseZeroedMemory(void* p, size_t bytes) noexcept;

// Hands memory freed since the last call back to the system, also where threads that have ended
// allocated it (a load's parsers, the volume builders) and another thread freed it.
void returnFreedMemory() noexcept;

// What is freed while one of these lives goes back to the system at once, and on its end
// returnFreedMemory runs. For releasing a whole study: by default the allocator keeps a freed span
// until its segment is next used, which a segment that held the old pixels may never be.
class ReturnFreedMemory {
public:
    ReturnFreedMemory();
    ~ReturnFreedMemory();
    ReturnFreedMemory(const ReturnFreedMemory&) = delete;
    ReturnFreedMemory& operator=(const ReturnFreedMemory&) = delete;
};

} // namespace vel
