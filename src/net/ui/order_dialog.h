#pragma once
// The order dialog ("veldor_order", 480x232) in its two modes: the case order (the series, its mask
// and meta.json to the analysis service) and smart fill (the series to the mask service, polled until
// a mask comes back). Packing runs here on the user-interface thread; the upload and the polling run
// on a worker thread that reports through an OrderChannel. Cancel (the Close button while busy, Esc,
// or closing the window) stops the worker, which removes its temporary files.

#include "dicom/series.h"
#include "net/ui/pacs_dialog.h"
#include "volume/ui/volume_host.h"

#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vel {

// The PACS dialog's colour set, with its error and dimmed texts.
using OrderColours = PacsColours;

class OrderChannel;
class TempFileGuard;

class OrderDialog final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 480, kHeight = 232;

    // The case is the host's volume series with its mask; the host outlives the dialog. Smart fill
    // builds the volume only when Send is pressed.
    OrderDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host, bool smartFill);
    ~OrderDialog() override;

    // The Send button: packs case.zip and starts the upload (and, for smart fill, the polling).
    void send();
    // The Close button while busy: the worker is told to stop and the dialog is ready again.
    void cancel();
    // Header close mark, the Close button when idle, Esc: cancels what runs and closes.
    void requestClose();

    QLineEdit& urlEdit() { return *url_; }
    QLineEdit& commentEdit() { return *comment_; }
    static QRect sendRect() { return {346, 188, 120, 30}; }
    static QRect closeButtonRect() { return {14, 188, 120, 30}; }
    static QRect statusRect() { return {14, 157, 452, 20}; }
    QRect headerCloseRect() const { return {width() - 36, 2, 36, 36}; }

    bool smartFill() const { return smartFill_; }
    bool busy() const { return busy_; }
    const QString& status() const { return status_; }
    // The received mask (smart fill), owned by the caller from here on; empty when none came.
    std::filesystem::path takeResultMask();

    // How a packing failure is shown; a warning box over the dialog unless replaced (tests).
    std::function<void(const QString& caption, const QString& text)> warn;
    // Called once when the window is gone.
    std::function<void()> onClosed;

    // What the worker of Send number `send` reports, on the user-interface thread (kinds of
    // order_workers.h); a cancelled or earlier worker's message is dropped.
    void takeMessage(uint64_t send, int kind, const QString& text, std::filesystem::path mask);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Another language: the title and, before the first Send, the hint are looked up again.
    void changeEvent(QEvent* e) override;

  private:
    enum Hover { kNone, kSend, kClose, kHeaderClose };
    void setStatus(const QString& text);
    const char* titleKey() const { return smartFill_ ? "smTitle" : "orderTitle"; }
    const char* hintKey() const { return smartFill_ ? "smHint" : "orderHint"; }
    void stopWorker();
    void updateHover(QPoint pos);

    OrderColours colours_;
    VolumeHost& host_;
    const bool smartFill_;
    QLineEdit* url_ = nullptr;
    QLineEdit* comment_ = nullptr;
    std::string key_; // never shown
    QString status_;
    bool hintShown_ = true; // status_ is still the hint
    bool busy_ = false, closing_ = false;
    Hover hover_ = kNone;
    std::shared_ptr<OrderChannel> channel_;
    uint64_t sends_ = 0; // the number of the current Send
    std::unique_ptr<TempFileGuard> resultMask_;
};

namespace order {

// Opens the dialog modally over `parent` and returns when it is closed; nothing when parent is null.
void openOrderDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host);

// The same in smart-fill mode; a mask received before the dialog closed replaces the state's mask
// (the contour view turned on when it holds voxels). Returns the main status line's text: the count,
// the empty-mask text, or the refusal with the importer's reason; empty when no mask came.
std::string openSmartFillDialog(QWidget* parent, const OrderColours& colours, VolumeHost& host);

// Waits for upload threads that are still ending (at exit, and in tests).
void joinWorkers();

} // namespace order

} // namespace vel
