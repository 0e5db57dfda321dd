#pragma once
// The way back from an upload thread to the order dialog. The dialog detaches when it cancels or goes:
// the worker's cancel flag is set and later messages are dropped; one already on its way is dropped by
// the dialog, which knows it by its Send number. A received mask travels with its
// message and is removed when nobody takes it.

#include "net/order_workers.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace vel {

class OrderDialog;

class OrderChannel {
  public:
    // `send` numbers the dialog's Send this worker serves; each message carries it.
    explicit OrderChannel(uint64_t send) : send_(send) {}

    std::atomic<bool> cancel{false};

    void attach(OrderDialog* dialog) { dialog_ = dialog; }
    void detach();
    // Runs takeMessage on the user-interface thread, unless the dialog has detached by then.
    void post(int kind, const std::string& text, std::filesystem::path mask = {});

  private:
    const uint64_t send_;
    std::mutex lock_;
    OrderDialog* dialog_ = nullptr;
};

// Starts the case order (smartFill false) or smart fill worker for `job` on its own thread.
void startOrderWorker(std::shared_ptr<OrderChannel> channel, OrderJob job, bool smartFill,
                      uint64_t maskLimit);
void joinOrderWorkers();

} // namespace vel
