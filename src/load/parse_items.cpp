#include "load/parse_items.h"

#include "dicom/dicom_frames.h"
#include "load/log.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace vel {

namespace {

constexpr uint32_t kPumpEvery = 16;

// One image per frame of the item. `scratch` holds a file's bytes while it is parsed; each thread
// keeps one for all its files, so reading a file touches no fresh memory. Memory running out fails
// this item only: the other threads and the caller go on with the rest.
bool parseItem(const LoadItem& item, std::vector<DicomImage>& out, std::vector<uint8_t>& scratch,
               std::string& why) {
    try {
        return item.inMemory() ? parseDicomFrames(item.data, out, &why)
                               : readDicomFrames(item.file, out, scratch, &why);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {}
    out = {};
    scratch = {};
    why = "out of memory";
    logf("loadFiles: не хватило памяти, пропущен %s", item.name.c_str());
    return false;
}

} // namespace

unsigned parserThreadCount(size_t items, unsigned hardwareThreads) {
    const unsigned t = std::clamp(hardwareThreads, 1u, kMaxParserThreads);
    return unsigned(std::min<size_t>(items, t));
}

ParsedItems parseItems(const std::vector<LoadItem>& items, std::atomic<uint32_t>& finished,
                       const std::function<void()>& pump) {
    ParsedItems result;
    result.images.resize(items.size());
    result.failed.assign(items.size(), 0);
    result.reasons.resize(items.size());
    std::atomic<size_t> next{0};
    const auto work = [&](bool caller) {
        std::vector<uint8_t> scratch;
        for (size_t i = next.fetch_add(1); i < items.size(); i = next.fetch_add(1)) {
            result.failed[i] = !parseItem(items[i], result.images[i], scratch, result.reasons[i]);
            if (!result.failed[i]) result.reasons[i].clear(); // a later frame made up for the first
            const uint32_t done = finished.fetch_add(1) + 1;
            if (caller && pump && done % kPumpEvery == 0) pump();
        }
    };
    const unsigned wanted = parserThreadCount(items.size(), std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < wanted; ++t) {
        try {
            workers.emplace_back(work, false);
        } catch (const std::system_error&) {
            break; // the threads started so far and the caller share the work
        }
    }
    result.threads = unsigned(workers.size()) + 1;
    work(true);
    for (std::thread& w : workers) w.join();
    return result;
}

} // namespace vel
