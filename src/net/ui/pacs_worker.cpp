/*
 * Runs the three PACS operations on worker threads and carries their results back to the dialog.
 * Each run function calls the PACS client with the channel's cancel flag and turns the result code
 * into a text through pacsText. It then posts a lambda that post queues onto the dialog's thread
 * while holding the channel lock, so after detach any later post does nothing. startPacsWorker
 * posts takeDone after the work returns, so the dialog gets the results before it leaves the busy
 * state.
 */
#include "net/ui/pacs_worker.h"

#include "load/text_table.h"
#include "net/ui/pacs_dialog.h"
#include "net/ui/worker_threads.h"

#include <QMetaObject>

#include <cstdio>

namespace vel {

namespace {

// Row fields are cut as the table's buffers would cut them.
QString cut(const std::string& utf8, int size) { return QString::fromUtf8(utf8).left(size - 1); }

// Each field is cut to one less than its size: a patient name keeps at most 63 characters and a
// date 15. The cut counts QString characters, not UTF-8 bytes.
PacsRow rowOf(const pacs::StudyRecord& s) {
    return {cut(s.patientName, 64),       cut(s.patientId, 32),        cut(s.studyDate, 16),
            cut(s.modalitiesInStudy, 16), cut(s.studyDescription, 64), s.studyInstanceUid};
}

// One static pool serves every dialog, and its destructor joins any remaining threads at exit.
WorkerThreads& workers() {
    static WorkerThreads w;
    return w;
}

} // namespace

// The lock is held while queuing, so detach cannot clear dialog_ between the null check and
// invokeMethod. The lambda runs on d's thread with d as its context.
void PacsChannel::post(std::function<void(PacsDialog&)> f) {
    std::lock_guard guard(lock_);
    if (!dialog_) return;
    PacsDialog* d = dialog_;
    QMetaObject::invokeMethod(
        d, [d, f = std::move(f)] { f(*d); }, Qt::QueuedConnection);
}

// The cancel flag is set before the lock is taken, so a client call that is running sees it
// without waiting for a post in progress.
void PacsChannel::detach() {
    cancel = true;
    std::lock_guard guard(lock_);
    dialog_ = nullptr;
}

// Scans for '%': %d and %u take a for the first and b for every later one, and any other %x pair
// is copied as it stands, as is a lone trailing '%'. For example, "%d of %d" with 3 and 10 gives
// "3 of 10".
QString pacsText(const char* key, long long a, long long b) {
    const std::string format = lookupText(key);
    std::string out;
    // The table's texts hold at most two placeholders, %d or %u, in that order.
    size_t at = 0;
    int used = 0;
    while (at < format.size()) {
        const size_t p = format.find('%', at);
        if (p == std::string::npos || p + 1 >= format.size()) {
            out += format.substr(at);
            break;
        }
        out += format.substr(at, p - at);
        const char conversion = format[p + 1];
        if (conversion == 'd' || conversion == 'u') {
            out += std::to_string(used++ == 0 ? a : b);
        } else {
            out += format.substr(p, 2);
        }
        at = p + 2;
    }
    return QString::fromUtf8(out);
}

void runEcho(PacsChannel& channel, const PacsRequest& request) {
    // Success means reachable. An association failure gets its own text, and any other code is
    // shown in the text.
    const int code = pacs::pacsEcho(request.target, &channel.cancel);
    const bool ok = code == pacs::kOk;
    const QString text = ok                                 ? pacsText("pacsEchoOk")
                         : code == pacs::kAssociationFailed ? pacsText("pacsEchoFail")
                                                            : pacsText("pacsEchoFail2", code);
    const int kind = ok ? PacsDialog::kReachable : PacsDialog::kFailed;
    channel.post([kind, text](PacsDialog& d) { d.takeStatus(kind, text); });
}

void runSearch(PacsChannel& channel, const PacsRequest& request) {
    std::vector<pacs::StudyRecord> studies;
    const int code = pacs::pacsFind(request.target, request.patientName, request.dateRange, request.modality,
                                    studies, &channel.cancel);
    std::vector<PacsRow> rows;
    for (const pacs::StudyRecord& s : studies) rows.push_back(rowOf(s));
    // The found text carries the row count, zero included. The rows are posted on failure too, so
    // the table is always replaced.
    const QString text = code == pacs::kOk                  ? pacsText("pacsFound", (long long)rows.size())
                         : code == pacs::kAssociationFailed ? pacsText("pacsEchoFail")
                                                            : pacsText("pacsFindErr", code);
    const int kind = code == pacs::kOk ? PacsDialog::kSuccess : PacsDialog::kError;
    // The table is filled before the status, in one post.
    channel.post([rows = std::move(rows), kind, text](PacsDialog& d) mutable {
        d.takeResults(std::move(rows));
        d.takeStatus(kind, text);
    });
}

void runDownload(PacsChannel& channel, const PacsRequest& request) {
    std::vector<std::filesystem::path> files;
    int failed = 0;
    pacs::GetCallbacks callbacks;
    // Files and failures are gathered locally and sent in one post after pacsGet returns.
    // Progress, unlike them, posts every update as it comes.
    callbacks.fileReceived = [&](const std::filesystem::path& p) { files.push_back(p); };
    callbacks.fileFailed = [&](const std::filesystem::path&, const std::string&) { ++failed; };
    callbacks.progress = [&](int done, int total) {
        channel.post([done, total](PacsDialog& d) { d.takeProgress(done, total); });
    };
    const int code = pacs::pacsGet(request.target, request.studyUid, callbacks, &channel.cancel);
    channel.post([code, files = std::move(files), failed](PacsDialog& d) mutable {
        d.takeFiles(code, std::move(files), failed);
    });
}

// The thread owns a copy of the shared pointer, so the channel outlives a dialog that has closed.
void startPacsWorker(std::shared_ptr<PacsChannel> channel, std::function<void(PacsChannel&)> work) {
    workers().start([channel = std::move(channel), work = std::move(work)] {
        work(*channel);
        // takeDone is posted after every operation, failed or cancelled ones too.
        channel->post([](PacsDialog& d) { d.takeDone(); });
    });
}

void joinPacsWorkers() { workers().joinAll(); }

} // namespace vel
