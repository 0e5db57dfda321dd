#pragma once
// Parsing the items of a load on up to eight threads.

#include "dicom/dicom_image.h"
#include "load/expand_input.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

inline constexpr unsigned kMaxParserThreads = 8;

// Threads that parse `items` items: the hardware thread count clamped to 1-8, at most one per item.
unsigned parserThreadCount(size_t items, unsigned hardwareThreads);

struct ParsedItems {
    std::vector<std::vector<DicomImage>> images; // per item; empty when it failed
    std::vector<uint8_t> failed;                 // per item
    std::vector<std::string> reasons;            // per item: why it failed, empty when it did not
    unsigned threads = 0;                        // threads that took part, the caller's included
};

// Parses every item; `finished` counts the items done. The calling thread parses too and, each time the
// counter it just raised is a multiple of 16, calls `pump`.
ParsedItems parseItems(const std::vector<LoadItem>& items, std::atomic<uint32_t>& finished,
                       const std::function<void()>& pump);

} // namespace vel
