/*
 * Carries reports from order worker threads back to the dialog. post queues takeMessage onto the
 * dialog's thread, and it does so under the same lock that detach takes, so once detach has run
 * nothing more is queued. startOrderWorker runs the case order or smart fill through one
 * process-wide WorkerThreads, and joinOrderWorkers waits on that same object.
 */
#include "net/ui/order_channel.h"

#include "net/case_zip.h"
#include "net/ui/order_dialog.h"
#include "net/ui/worker_threads.h"

#include <QMetaObject>

namespace vel {

namespace {

WorkerThreads& workers() {
    // This is a function-local static, created on first use and shared by every start and joinAll.
    static WorkerThreads w;
    return w;
}

} // namespace

void OrderChannel::detach() {
    cancel = true;
    std::lock_guard guard(lock_);
    dialog_ = nullptr;
}

void OrderChannel::post(int kind, const std::string& text, std::filesystem::path mask) {
    // The mask file goes with the guard unless the dialog takes it.
    auto received = std::make_shared<TempFileGuard>(std::move(mask));
    std::lock_guard guard(lock_);
    // Holding lock_ while queuing means detach cannot clear dialog_ between this check and the
    // invokeMethod below.
    if (!dialog_) return;
    OrderDialog* d = dialog_;
    QMetaObject::invokeMethod(
        d,
        [d, send = send_, kind, t = QString::fromStdString(text), received] {
            d->takeMessage(send, kind, t, received->release());
        },
        Qt::QueuedConnection);
}

void startOrderWorker(std::shared_ptr<OrderChannel> channel, OrderJob job, bool smartFill,
                      uint64_t maskLimit) {
    workers().start([channel = std::move(channel), job = std::move(job), smartFill, maskLimit] {
        std::filesystem::path received;
        OrderHooks hooks;
        hooks.cancelled = [&channel] { return channel->cancel.load(); };
        hooks.post = [&](int kind, const std::string& text) {
            // smartFillWorker fills received by reference. Only a mask message hands that path on;
            // every other kind posts an empty path.
            channel->post(kind, text, kind == kOrderMsgMask ? received : std::filesystem::path());
        };
        if (smartFill)
            smartFillWorker(job, maskLimit, hooks, received);
        else
            orderWorker(job, hooks);
    });
}

void joinOrderWorkers() { workers().joinAll(); }

} // namespace vel
