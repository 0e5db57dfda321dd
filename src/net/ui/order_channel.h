#pragma once
// The way back from an upload thread to the order dialog. The dialog detaches when it cancels or goes:
// the worker's cancel flag is set and later messages are dropped. A received mask travels with its
// message and is removed when nobody takes it.

#include "net/order_workers.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace vel {

class OrderDialog;

class OrderChannel {
  public:
    std::atomic<bool> cancel{false};

    void attach(OrderDialog* dialog) { dialog_ = dialog; }
    void detach();
    // Runs takeMessage on the user-interface thread, unless the dialog has detached by then.
    void post(int kind, const std::string& text, std::filesystem::path mask = {});

  private:
    std::mutex lock_;
    OrderDialog* dialog_ = nullptr;
};

// Starts the case order (smartFill false) or smart fill worker for `job` on its own thread.
void startOrderWorker(std::shared_ptr<OrderChannel> channel, OrderJob job, bool smartFill,
                      uint64_t maskLimit);
void joinOrderWorkers();

} // namespace vel
