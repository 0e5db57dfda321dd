/*
 * Runs one reformat build at a time on a worker thread. start plans on the caller's thread and
 * moves the plan and a pixel-free header into the worker, which fills result_ and then sets done_.
 * take polls done_ without blocking and wait blocks; both join through collect. cancel sets
 * cancel_, joins and drops the result.
 */
#include "volume/reformat_build.h"

#include "load/log.h"

#include <new>

namespace vel {

bool ReformatBuilder::start(const Series& source, uint64_t tag, Ready ready) {
    cancel();
    std::optional<CellSource> plan = planCellVolume(source);
    if (!plan) return false;
    tag_ = tag;
    cancel_ = false;
    done_ = false;
    worker_ = std::thread(
        [this, plan = std::move(*plan), head = reformatSourceHeader(source), ready = std::move(ready)] {
            try {
                if (std::optional<CellVolume> cell = fillCellVolume(plan, &cancel_); cell && !cancel_)
                    result_ = makeReformatPair(*cell, head);
            } catch (const std::bad_alloc&) {
                logf("makeReformats: не хватило памяти — реформаты не построены");
            }
            // Set even after a failed allocation, so take still joins and clears the pending
            // build. The release pairs with the acquire in take, so result_ is visible once done_
            // reads true.
            done_.store(true, std::memory_order_release);
            if (!cancel_ && ready) ready();
        });
    return true;
}

std::optional<BuiltReformats> ReformatBuilder::collect() {
    worker_.join();
    std::optional<BuiltReformats> built;
    if (result_ && !cancel_) built = BuiltReformats{tag_, std::move(*result_)};
    result_.reset();
    return built;
}

std::optional<BuiltReformats> ReformatBuilder::take() {
    if (!worker_.joinable() || !done_.load(std::memory_order_acquire)) return std::nullopt;
    return collect();
}

std::optional<BuiltReformats> ReformatBuilder::wait() {
    if (!worker_.joinable()) return std::nullopt;
    return collect();
}

void ReformatBuilder::cancel() {
    if (!worker_.joinable()) return;
    cancel_ = true;
    worker_.join();
    result_.reset();
}

} // namespace vel
