/*
 * Helpers shared by the derived-series computations: whether any image of a series is colour, and
 * a loop that spreads indices over threads through one atomic counter.
 */
#include "analysis/derived_images.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vel {

bool isColourSeries(const Series& series) {
    return std::any_of(series.images.begin(), series.images.end(),
                       [](const DicomImage& im) { return im.isColor; });
}

void forEachIndex(size_t count, const std::function<void(size_t)>& body) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) body(i);
    };
    // The calling thread also works, hence the minus one: 3 indices on 8 cores give 2 helpers. For
    // count 0 this wraps around, so the loop below also tests count > 1.
    const size_t helpers = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (size_t t = 0; t + 1 <= helpers && count > 1; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

} // namespace vel
