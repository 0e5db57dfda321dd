/*
 * Each thread is stored with a done flag that it sets when its work ends. start joins and removes
 * the finished threads under the lock before adding the new one. joinAll takes the whole list out
 * under the lock and joins the threads outside it, so start is never blocked behind those joins.
 */
#include "net/ui/worker_threads.h"

namespace vel {

void WorkerThreads::start(std::function<void()> work) {
    std::lock_guard guard(lock_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (!it->done->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = threads_.erase(it);
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([work = std::move(work), done] {
                            work();
                            *done = true;
                        }),
                        done});
}

void WorkerThreads::joinAll() {
    std::list<Entry> all;
    {
        std::lock_guard guard(lock_);
        all.swap(threads_);
    }
    for (Entry& e : all) e.thread.join();
}

} // namespace vel
