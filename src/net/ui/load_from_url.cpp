/*
 * Runs one link download on the user-interface thread. It plans a LinkJob, starts linkWorker on a
 * detached thread, and runs a local event loop under the modal progress window. The loop ends when
 * the worker's done callback, posted back through Relay, runs the completion step. The job, relay
 * and promise are held by shared pointers, so a worker that outlives this call still uses live
 * objects. The worker touches the window, loop and host only inside posts, which Relay drops once
 * it is detached. The host's status text is saved and put back when a download text would
 * otherwise stay behind.
 */
#include "net/ui/load_from_url.h"

#include "load/temp_folder.h"
#include "load/text_table.h"
#include "net/link_download.h"
#include "net/ui/link_progress_window.h"

#include <QEventLoop>
#include <QMessageBox>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vel {

namespace {

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

// `key`: the text table key of the message.
void showMessage(QWidget* parent, const char* key, QMessageBox::Icon icon) {
    QMessageBox box(icon, QStringLiteral("VELDOR"), text(key), QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // exec blocks until the box is dismissed; the stays-on-top flag keeps it above other windows.
    box.exec();
}

// Carries the worker's reports to the progress window on the user-interface thread; once the window
// is gone (detach), reports are dropped.
class Relay {
  public:
    explicit Relay(LinkProgressWindow* window) : window_(window) {}

    template <typename F> void post(F&& f) {
        std::lock_guard lock(lock_);
        // window_ is read and the call is queued under the lock, so once detach returns, no new
        // call can be queued for the window.
        if (window_) QMetaObject::invokeMethod(window_, std::forward<F>(f), Qt::QueuedConnection);
    }
    void detach() {
        std::lock_guard lock(lock_);
        window_ = nullptr;
    }

  private:
    std::mutex lock_;
    LinkProgressWindow* window_;
};

bool transientStatus(const QString& status) {
    // A status counts as transient only when it equals one of these four texts as the text table
    // gives them now.
    for (const char* key : {"dlDownloading", "dlFetching", "dlExtracting", "dlReadingFiles2"})
        if (status == text(key)) return true;
    return false;
}

// The completion step: open the unpacked folder or the DICOM file, or say why not.
void complete(QWidget* parent, const LinkJob& job, const LinkHost& host) {
    // Cancelled and failed jobs do nothing here; loadFromUrl handles them after the loop.
    if (job.cancelled || job.status < 0) return;
    host.setProgress(-1);
    host.setStatus(text("dlReadingFiles2"));
    // An unpacked archive is loaded from its extraction folder, a single DICOM file from its own
    // path; anything else only produces a warning.
    switch (inspectDownload(job)) {
    case DownloadedFile::Folder:
        host.load(job.extractDir);
        break;
    case DownloadedFile::Dicom:
        host.load(job.destPath);
        break;
    case DownloadedFile::HtmlPage:
        showMessage(parent, kLinkHtmlPage, QMessageBox::Warning);
        break;
    case DownloadedFile::Unknown:
        showMessage(parent, kLinkNotDicom, QMessageBox::Warning);
        break;
    }
}

} // namespace

void loadFromUrl(QWidget* parent, const std::string& link, const LinkHost& host) {
    // Clears a flag left set by an earlier cancel before any worker can read it.
    cancelRequested() = false;
    const std::filesystem::path folder = downloadFolder();
    if (folder.empty()) {
        // Nothing is started when no download folder is available.
        showMessage(parent, kLinkFailed, QMessageBox::Critical);
        return;
    }
    auto job = std::make_shared<LinkJob>();
    if (!planLinkJob(link, folder, linkHosts(), *job)) {
        showMessage(parent, kLinkNoFileId, QMessageBox::Critical);
        return;
    }
    std::error_code ec;
    // symlink_status does not follow links, so a link at destPath is removed itself. An existing
    // directory is kept; errors are collected in ec and ignored.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(job->destPath, ec)))
        std::filesystem::remove(job->destPath, ec);

    LinkProgressWindow window(parent, QString::fromStdString(job->downloadUrl), host.colours);
    const QString remembered = host.statusText();
    // The status starts as fetching when the job first needs an API lookup or a cloud page, and as
    // downloading otherwise.
    host.setStatus(text(!job->apiUrl.empty() || job->cloudPage ? "dlFetching" : "dlDownloading"));

    auto relay = std::make_shared<Relay>(&window);
    QEventLoop loop;
    // Mirrors each report onto the host: the percent only in the download and unpack phases, -1
    // otherwise.
    const auto onProgress = [relay, &host](int percent, int phase) {
        relay->post([&host, percent, phase] {
            host.setStatus(LinkProgressWindow::phaseText(phase));
            host.setProgress(phase == kPhaseDownload || phase == kPhaseUnpack ? percent : -1);
        });
    };
    std::promise<void> ended;
    std::future<void> workerEnded = ended.get_future();
    // std::thread copies its callable, and a promise cannot be copied, so the promise is moved
    // into a shared_ptr that the worker keeps alive after detach.
    const auto work = [job, relay, &window, &loop, parent, &host, onProgress,
                       ended = std::make_shared<std::promise<void>>(std::move(ended))] {
        linkWorker(
            *job,
            [&](int percent, int phase) {
                onProgress(percent, phase);
                relay->post([&window, percent, phase] { window.setProgress(percent, phase); });
            },
            [&] {
                // The done callback queues markDone on the user-interface thread; markDone in turn
                // queues completion, then the window closes and the loop quits.
                relay->post([&window, &loop, parent, &host, job] {
                    window.markDone([&window, &loop, parent, &host, job] {
                        complete(parent, *job, host);
                        window.close();
                        loop.quit();
                    });
                });
            });
        // Set only after linkWorker has returned, which is after its done callback.
        ended->set_value();
    };
    try {
        // When the thread cannot be created, the relay is detached, the status is restored and an
        // error is shown; the window is never shown.
        std::thread(work).detach();
    } catch (const std::system_error&) {
        relay->detach();
        host.setStatus(remembered);
        showMessage(parent, kLinkFailed, QMessageBox::Critical);
        return;
    }

    window.show();
    window.activateWindow();
    window.setFocus();
    loop.exec();
    // Detached before the window goes out of scope, so any later report from the worker is
    // dropped.
    relay->detach();

    const bool workerDone =
        workerEnded.wait_for(std::chrono::milliseconds(kWorkerWaitMs)) == std::future_status::ready;
    host.setProgress(-1);
    // The status is restored only while it still shows a download text, so a status set during
    // loading is kept.
    if (transientStatus(host.statusText())) host.setStatus(remembered);
    // A worker still running keeps its job; its results are not looked at.
    if (!workerDone) return;
    if (job->status < 0) {
        host.setStatus(remembered);
        // A cancelled failure gets no message, but appendDebugFile runs for every failure.
        if (!job->cancelled) showMessage(parent, linkFailureText(*job), QMessageBox::Critical);
        appendDebugFile(folder);
    } else if (job->cancelled) {
        host.setStatus(remembered);
    }
}

} // namespace vel
