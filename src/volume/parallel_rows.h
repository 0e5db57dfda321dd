#pragma once
// Runs an independent job per row on every core: threads take the next row from a shared counter,
// so rows of very different cost (rays that stop early, empty bricks) still balance.

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vel {

inline constexpr unsigned kMaxRowThreads = 16;

template <class RowFn> void forEachRowParallel(int rows, RowFn&& rowFn, unsigned threads = 0) {
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxRowThreads);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int row = next++; row < rows; row = next++) rowFn(row);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads && int(t) < rows; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: this one does the rest
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
}

} // namespace vel
