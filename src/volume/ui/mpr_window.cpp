#include "volume/ui/mpr_window.h"

#include "ui/export_capture.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace vel {
namespace {

const QString kEmptyMaskOnOpen =
    QStringLiteral("Маска пуста — кисть B, ластик E, заливка F; автоматическая маска — «Умное заполнение "
                   "(нейросеть)» в главном окне");

} // namespace

MprWindow::MprWindow(VolumeHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), state_(host.volumeState()), prompts_(host.prompts()),
      table_(std::make_unique<GreyTable>()) {
    setObjectName(QStringLiteral("veldor_mpr"));
    setWindowTitle(QStringLiteral("VELDOR MPR"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(kWidth, kHeight);
    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, [this] { update(); });
    clock_.start();
}

MprWindow::~MprWindow() = default;

void MprWindow::setToolbar(ToolbarHooks hooks) {
    toolbar_ = std::move(hooks);
    if (toolbar_.widget) {
        toolbar_.widget->setParent(this);
        toolbar_.widget->setObjectName(QString::number(mpr::kToolbarId));
        toolbar_.widget->setGeometry(0, 0, width(), toolbarHeight());
        toolbar_.widget->show();
    }
    update();
}

void MprWindow::setColours(const ThemeColours& colours) {
    colours_ = colours;
    update();
}

int MprWindow::toolbarHeight() const {
    if (!toolbar_.widget) return 0;
    return toolbar_.height ? toolbar_.height() : toolbar_.widget->height();
}

QRect MprWindow::paneArea() const {
    const int top = toolbarHeight();
    return QRect(0, top, width(), std::max(0, height() - top - kStatusHeight));
}

PixelRect MprWindow::paneRect(MprPlane plane) const {
    const QRect area = paneArea();
    const int w = area.width() / 3;
    return {int32_t(plane) * w, area.top(), w, area.height()};
}

PixelRect MprWindow::imageRect(MprPlane plane) const {
    return mprImageRect(state_.volume, plane, paneRect(plane));
}

MprPlane MprWindow::paneAt(int x) const { return MprPlane(std::clamp(x / std::max(1, width() / 3), 0, 2)); }

void MprWindow::setStatus(const QString& text) {
    status_ = text;
    statusClock_.start();
    statusTimer_.start(kStatusMs + 1);
    update(0, height() - kStatusHeight, width(), kStatusHeight);
}

QString MprWindow::statusText() const {
    if (status_.isEmpty() || !statusClock_.isValid() || statusClock_.elapsed() >= kStatusMs) return {};
    return status_;
}

QImage MprWindow::windowImage() { return captureWindow(this); }

void MprWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (toolbar_.widget) toolbar_.widget->setGeometry(0, 0, width(), toolbarHeight());
}

void MprWindow::closeEvent(QCloseEvent* e) {
    measurements_.clear();
    measureOn_ = false;
    tool_ = MprTool::length;
    drag_ = {};
    status_.clear();
    if (toolbar_.setPressed) toolbar_.setPressed(mpr::kMeasureButton, false);
    // The sizes, spacing and flips stay, so the mask stays bound to them.
    releaseVoxels(state_.volume);
    e->accept();
}

void MprWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MprWindow::dropEvent(QDropEvent* e) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdU16String());
    if (!paths.empty()) host_.openPaths(paths);
}

bool openMprWindow(QPointer<MprWindow>& window, VolumeHost& host, const std::function<void(MprWindow&)>& setUp) {
    if (!host.prepareVolume(window ? static_cast<QWidget*>(window) : nullptr)) {
        if (window) window->update();
        return false;
    }
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
        window->update();
        return true;
    }
    window = new MprWindow(host);
    if (setUp) setUp(*window);
    window->show();
    const VolumeState& state = host.volumeState();
    if (maskIsBound(state.mask, state.volume) && state.mask.count == 0) window->setStatus(kEmptyMaskOnOpen);
    return true;
}

} // namespace vel
