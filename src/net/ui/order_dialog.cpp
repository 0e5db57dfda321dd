/*
 * Runs the order dialog. send packs the case on this thread, then hands the upload to a worker
 * over a fresh OrderChannel numbered by sends_. takeMessage accepts only messages that carry that
 * number while channel_ is set, and stopWorker detaches the channel on cancel, on close and in the
 * destructor. A smart fill mask arrives as a temporary file, is kept in resultMask_ and closes the
 * dialog. runDialog takes the mask in onClosed before the window is deleted, and
 * openSmartFillDialog then applies it to the host's mask.
 */
#include "net/ui/order_dialog.h"

#include "load/text_table.h"
#include "net/case_zip.h"
#include "net/order_settings.h"
#include "net/order_workers.h"
#include "net/ui/dialog_header.h"
#include "net/ui/order_channel.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

namespace vel {

namespace fs = std::filesystem;

namespace {

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

// Edit controls sit 2 px inside their boxes left and right, 3 px below the top, 20 px high.
QRect editGeometry(int boxTop) { return {16, boxTop + 3, 448, 20}; }
// These equal the tops of kUrlBox and kCommentBox in paintEvent, so the edits and their drawn
// boxes must change together.
constexpr int kUrlBoxTop = 69, kCommentBoxTop = 123;

} // namespace

OrderDialog::OrderDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host, bool smartFill)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), colours_(colours), host_(host),
      smartFill_(smartFill) {
    setObjectName(QStringLiteral("veldor_order"));
    setWindowTitle(text(titleKey()));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::ApplicationModal);
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);
    status_ = text(hintKey());
    const OrderSettings settings = readOrderSettings();
    key_ = settings.key;
    const auto makeEdit = [&](int boxTop, const std::string& value) {
        auto* edit = new QLineEdit(this);
        edit->setFont(interfaceFont(13));
        edit->setFrame(false);
        edit->setFocusPolicy(Qt::ClickFocus); // no control takes the focus when the dialog opens
        edit->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:none;}")
                                .arg(colours_.face.name(), colours_.text.name()));
        edit->setGeometry(editGeometry(boxTop));
        edit->setText(QString::fromStdString(value));
        edit->setCursorPosition(0);
        edit->installEventFilter(this);
        return edit;
    };
    // Smart fill keeps its own saved address (urlMask), apart from the case order's url.
    url_ = makeEdit(kUrlBoxTop, smartFill_ ? settings.urlMask : settings.url);
    comment_ = makeEdit(kCommentBoxTop, settings.comment);
    warn = [this](const QString& caption, const QString& message) {
        QMessageBox::warning(this, caption, message);
    };
    // The dialog is centred over the parent: a parent centre of (800, 500) puts the top-left at
    // (560, 384).
    if (parent) move(parent->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

OrderDialog::~OrderDialog() { stopWorker(); }

void OrderDialog::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::LanguageChange) return;
    setWindowTitle(text(titleKey()));
    // Only the untouched hint is translated again; a status already set by setStatus or by a
    // message keeps its text.
    if (hintShown_) status_ = text(hintKey());
    update();
}

// Ownership of the file passes to the caller; the result is empty when no mask was kept.
fs::path OrderDialog::takeResultMask() { return resultMask_ ? resultMask_->release() : fs::path(); }

void OrderDialog::setStatus(const QString& t) {
    status_ = t;
    hintShown_ = false;
    // This uses repaint rather than update because send calls setStatus and then blocks in
    // buildCaseZip, so the text must be drawn now.
    repaint();
}

void OrderDialog::stopWorker() {
    if (channel_) channel_->detach();
    // Dropping channel_ makes takeMessage ignore anything the worker still has queued.
    channel_.reset();
}

void OrderDialog::send() {
    if (busy_) return;
    // Smart fill sends the volume series: its volume is built now, not before the dialog opened.
    if (smartFill_ && !host_.prepareVolume(this)) return;
    const VolumeState& state = host_.volumeState();
    // Each value is cut to kOrderValueChars characters before it is saved and sent.
    const std::string address = url_->text().left(int(kOrderValueChars)).toStdString();
    const std::string comment = comment_->text().left(int(kOrderValueChars)).toStdString();
    writeOrderSettings(smartFill_, address, comment, key_);
    busy_ = true;
    setStatus(text("orderZipping"));
    fs::path zip;
    std::string error;
    std::function<void(const std::string&)> progress;
    // Only the case order reports packing steps; smart fill passes an empty callback.
    if (!smartFill_) progress = [this](const std::string& step) { setStatus(QString::fromStdString(step)); };
    if (!buildCaseZip(host_.seriesList(), state.volume, state.mask, zip, error, progress, comment,
                      !smartFill_)) {
        // On failure the dialog is ready again: no channel was made and sends_ is unchanged.
        busy_ = false;
        update();
        warn(text("orderTitle"), QString::fromStdString(error));
        return;
    }
    setStatus(text("orderSend"));
    // Pre-increment makes the first Send number 1. Messages from every older worker then fail the
    // sends_ check in takeMessage.
    channel_ = std::make_shared<OrderChannel>(++sends_);
    channel_->attach(this);
    startOrderWorker(channel_, {address, key_, zip}, smartFill_, smartFillMaskLimit(state.volume));
}

void OrderDialog::cancel() {
    if (!busy_) return;
    stopWorker();
    busy_ = false;
    setStatus(text("orderCancel"));
}

void OrderDialog::requestClose() {
    if (closing_) return;
    closing_ = true;
    stopWorker();
    close();
}

void OrderDialog::closeEvent(QCloseEvent* e) {
    stopWorker();
    closing_ = true;
    QWidget::closeEvent(e);
    callOnClosed(onClosed);
}

void OrderDialog::takeMessage(uint64_t send, int kind, const QString& t, fs::path mask) {
    // The guard removes the mask file on every return, unless the mask case below releases it.
    TempFileGuard received(std::move(mask));
    // Queued before a Cancel or a later Send: that worker no longer speaks for the dialog.
    if (!channel_ || send != sends_) return;
    hintShown_ = false;
    switch (kind) {
    case kOrderMsgProgress:
        status_ = text("orderSend") + QLatin1Char(' ') + t;
        break;
    case kOrderMsgFailed:
    case kOrderMsgDone:
        busy_ = false;
        channel_.reset();
        status_ = t;
        break;
    case kOrderMsgMask:
        busy_ = false;
        channel_.reset();
        status_ = t;
        // The file moves from the local guard into resultMask_, so it outlives this call.
        resultMask_ = std::make_unique<TempFileGuard>(received.release());
        // Closing now lets runDialog's onClosed take the mask.
        requestClose();
        return;
    default:
        status_ = t;
    }
    update();
}

void OrderDialog::updateHover(QPoint pos) {
    Hover h = kNone;
    if (headerCloseRect().contains(pos))
        h = kHeaderClose;
    else if (closeButtonRect().contains(pos))
        h = kClose;
    else if (sendRect().contains(pos))
        h = kSend;
    // A busy Send shows the arrow cursor, since clicks on it are ignored then.
    setCursor(h == kNone || (h == kSend && busy_) ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (h == hover_) return;
    hover_ = h;
    update();
}

void OrderDialog::mouseMoveEvent(QMouseEvent* e) { updateHover(e->position().toPoint()); }

void OrderDialog::leaveEvent(QEvent*) {
    hover_ = kNone;
    update();
}

void OrderDialog::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (headerCloseRect().contains(pos)) return requestClose();
    // The same button cancels while busy and closes when idle.
    if (closeButtonRect().contains(pos)) return busy_ ? cancel() : requestClose();
    if (sendRect().contains(pos) && !busy_) send();
}

void OrderDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        requestClose();
    else
        QWidget::keyPressEvent(e);
}

bool OrderDialog::eventFilter(QObject* watched, QEvent* e) {
    // Without this filter, an Esc typed inside an edit would stay with the QLineEdit and never
    // reach keyPressEvent.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        requestClose();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

namespace order {

namespace {

// Shows the dialog and runs its loop; the received mask, when one came before it closed.
fs::path runDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host, bool smartFill) {
    // QPointer is used because WA_DeleteOnClose deletes the dialog after close; onClosed runs from
    // closeEvent while the dialog still exists.
    QPointer<OrderDialog> dialog = new OrderDialog(parent, colours, host, smartFill);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    fs::path received;
    QEventLoop loop;
    dialog->onClosed = [&] {
        received = dialog->takeResultMask();
        loop.quit();
    };
    // Application-modal: the parent takes no input until the dialog is gone.
    dialog->show();
    dialog->activateWindow();
    // This nested loop returns when onClosed quits it.
    loop.exec();
    // parent is non-null here, since both callers check it.
    parent->activateWindow();
    return received;
}

} // namespace

void openOrderDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host) {
    if (parent) runDialog(parent, colours, host, false);
}

std::string openSmartFillDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host) {
    if (!parent) return {};
    const fs::path received = runDialog(parent, colours, host, true);
    // When no mask came, the volume state is left untouched.
    if (received.empty()) return {};
    VolumeState& state = host.volumeState();
    std::string status;
    applySmartFillMask(received, state.mask, state.volume, state.edit.showContour, status);
    host.maskChanged();
    return status;
}

void joinWorkers() { joinOrderWorkers(); }

} // namespace order

} // namespace vel
