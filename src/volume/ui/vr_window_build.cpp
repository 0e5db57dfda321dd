// The 3D window's volume build: in the background on a worker thread that reports when done, or at
// once; and opening the window (top-level or embedded) on a series.

#include "volume/ui/vr_window.h"

#include "load/log.h"
#include "volume/ui/volume_text.h"

namespace vel {

void VrWindow::stopWorker() {
    progress_.cancel = true;
    if (worker_.joinable()) worker_.join();
    busy_ = false;
}

void VrWindow::startBuild(const Series& series) {
    stopWorker();
    progress_.cancel = false;
    progress_.percent = 0;
    busy_ = true;
    progressTimer_.start();
    // The worker reads the series' pixels without copying them (the owner calls waitForBuild before
    // they go) and writes only built_ until it reports.
    worker_ = std::thread([this, plan = planVrVolume(series)] {
        const bool ok = plan && fillVrVolume(built_, *plan, &progress_);
        QMetaObject::invokeMethod(
            this, [this, ok] { finishBuild(ok); }, Qt::QueuedConnection);
    });
}

void VrWindow::waitForBuild() {
    if (worker_.joinable()) worker_.join();
}

bool VrWindow::buildNow(const Series& series) {
    std::string message;
    if (!buildVrVolume(built_, series, message)) {
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle, textOf(kMsgVrBuildFailed));
        return false;
    }
    becomeReady();
    return true;
}

void VrWindow::finishBuild(bool ok) {
    if (worker_.joinable()) worker_.join();
    const bool cancelled = progress_.cancel.load();
    busy_ = false;
    progressTimer_.stop();
    if (cancelled) return;
    if (!ok) {
        prompts_.message(this, WindowPrompts::Icon::warning, kVrTitle, textOf(kMsgVrBuildFailed));
        emit built(false);
        close();
        return;
    }
    becomeReady();
    emit built(true);
}

void VrWindow::becomeReady() {
    volume_ = std::move(built_);
    built_ = {};
    renderer_ = std::make_unique<VrRenderer>(VrScene{volume_, transfer_, slice_}, options_.tryGl);
    if (options_.tryGl && !renderer_->usesGl())
        logf("openVrWindow: OpenGL 3.3 недоступен (%s), рендеринг на CPU", renderer_->glError().c_str());
    renderer_->volumeChanged();
    uploadTransfer();
    ready_ = true;
    if (camera_.view >= 0) {
        const QRect area = renderArea();
        camera_.distance =
            fitDistance(camera_, volume_.half, float(area.width()) / float(std::max(1, area.height())));
    }
    syncToolbar();
    moved();
}

namespace {

// Shows a new window and builds the series into it; a build at once that fails leaves no window.
bool showAndBuild(QPointer<VrWindow>& window, VrWindow* w, const Series& series, bool background) {
    if (background) {
        w->show();
        w->startBuild(series);
    } else if (!w->buildNow(series)) {
        delete w;
        return false;
    } else {
        w->show();
    }
    window = w;
    return true;
}

} // namespace

bool openVrWindow(QPointer<VrWindow>& window, VrSettings& settings, VolumeHost& host, const Series& series,
                  bool background, const std::function<void(VrWindow&)>& setUp) {
    if (window) {
        if (window->isWindow()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
        return true;
    }
    auto* w = new VrWindow(settings, host, {});
    if (setUp) setUp(*w);
    return showAndBuild(window, w, series, background);
}

bool embedVrWindow(QPointer<VrWindow>& window, QWidget* parent, VrSettings& settings, VolumeHost& host,
                   const Series& series, bool background, const std::function<void(VrWindow&)>& setUp) {
    if (window) return true;
    if (!parent) return false;
    VrWindow::Options options;
    options.embedded = true;
    auto* w = new VrWindow(settings, host, options, parent);
    w->setGeometry(parent->rect());
    if (setUp) setUp(*w);
    return showAndBuild(window, w, series, background);
}

} // namespace vel
