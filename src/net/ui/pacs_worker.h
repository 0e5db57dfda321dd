#pragma once
// The PACS dialog's worker: one thread per operation, a copy of the request, and a channel back to
// the dialog that stays safe after the dialog is gone (posts are dropped, the cancel flag is set).

#include "net/pacs_client.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vel {

class PacsDialog;

struct PacsChannel {
    std::atomic<bool> cancel{false};

    // Runs f on the user-interface thread with the dialog, unless the dialog is gone by then.
    void post(std::function<void(PacsDialog&)> f);
    // The dialog is going: no more posts reach it, and the operation is cancelled.
    void detach();
    void attach(PacsDialog* dialog) { dialog_ = dialog; }

  private:
    std::mutex lock_;
    PacsDialog* dialog_ = nullptr;
};

// One operation's input, copied from the fields on the user-interface thread.
struct PacsRequest {
    pacs::PacsTarget target;
    std::string patientName, modality, dateRange, studyUid;
};

void runEcho(PacsChannel& channel, const PacsRequest& request);
void runSearch(PacsChannel& channel, const PacsRequest& request);
void runDownload(PacsChannel& channel, const PacsRequest& request);

// Starts work on a new thread; every thread is joined by joinPacsWorkers or at exit.
void startPacsWorker(std::shared_ptr<PacsChannel> channel, std::function<void(PacsChannel&)> work);
void joinPacsWorkers();

// A text of the table with its %d / %u placeholders filled.
QString pacsText(const char* key, long long a = 0, long long b = 0);

} // namespace vel
