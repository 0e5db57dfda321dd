#pragma once
// Threads of the network windows that may outlive the window that started them: each is joined when
// a later one starts after it finished, or all at once (at exit, and in tests).

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace vel {

class WorkerThreads {
  public:
    ~WorkerThreads() { joinAll(); }

    void start(std::function<void()> work);
    void joinAll();

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex lock_;
    std::list<Entry> threads_;
};

} // namespace vel
