/*
 * Drives the download progress window. The worker's reports arrive through setProgress, a 60 ms
 * timer advances the position of the moving bar, and markDone freezes the window and queues the
 * completion step. The bar shows a percentage only while a percent is known in the download or
 * unpack phase; otherwise a block sweeps across it. Cancel and Esc only set the shared
 * cancelRequested flag; the window is closed by whoever runs the completion step.
 */
#include "net/ui/link_progress_window.h"

#include "load/text_table.h"
#include "net/link_download.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace vel {

namespace {

constexpr int kTextX = 14;
constexpr int kUrlTop = 42, kUrlBottom = 64;
// In the 520x130 window, the address takes rows 42 to 63 and the bar takes rows 84 to 95, inset 20
// px on each side.
constexpr int kBarInset = 20, kBarTop = 84, kBarBottom = 96;
constexpr int kBlockMax = 90;
constexpr QRect kCancelRect{400, 100, 100, 24};

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

} // namespace

LinkProgressWindow::LinkProgressWindow(QWidget* parent, const QString& url, const ThemeColours& colours)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), url_(url), colours_(colours),
      cancel_(new QPushButton(text("cancel"), this)) {
    setObjectName(QStringLiteral("veldor_dl"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    cancel_->setGeometry(kCancelRect);
    // NoFocus keeps keyboard focus on the window itself, so Esc reaches keyPressEvent.
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;}"
                                          "QPushButton:hover{background:%4;}QPushButton:disabled{color:%5;}")
                               .arg(colours.face.name(), colours.text.name(), colours.border.name(),
                                    colours.hover.name(), colours.dimText.name()));
    // Only sets the flag shared with the download code; the window stays open.
    connect(cancel_, &QPushButton::clicked, this, [] { cancelRequested().exchange(true); });
    if (parent) {
        const QRect owner = parent->frameGeometry();
        // Centres the window on the parent's frame.
        move(owner.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    timer_.setInterval(kAnimationMs);
    connect(&timer_, &QTimer::timeout, this, &LinkProgressWindow::tick);
    // The timer starts at once, so the moving bar animates until the first percent arrives.
    timer_.start();
}

void LinkProgressWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) cancel_->setText(text("cancel"));
}

QString LinkProgressWindow::phaseText(int phase) {
    // Any phase other than 2 or 3 gives the downloading text, including 0 before the first report.
    return text(phase == kPhaseResolve  ? "dlFetching"
                : phase == kPhaseUnpack ? "dlExtracting"
                                        : "dlDownloading");
}

bool LinkProgressWindow::determinate() const {
    // After markDone this is false, so the bar is drawn as a block; the timer is stopped by then,
    // so the block stays where it was.
    return !finished_ && percent_ >= 0 && (phase_ == kPhaseDownload || phase_ == kPhaseUnpack);
}

QString LinkProgressWindow::title() const {
    if (finished_) return text("dlReadingFiles2");
    if (percent_ >= 0 && (phase_ == kPhaseDownload || phase_ == kPhaseUnpack))
        return QStringLiteral("%1 %2%").arg(phaseText(phase_)).arg(percent_);
    return phaseText(phase_);
}

void LinkProgressWindow::setProgress(int percent, int phase) {
    // Repeated identical reports skip the repaint.
    if (percent == percent_ && phase == phase_) return;
    percent_ = percent;
    phase_ = phase;
    update();
}

void LinkProgressWindow::markDone(const std::function<void()>& finished) {
    // The timer is stopped first so no tick moves the bar after the end.
    timer_.stop();
    finished_ = true;
    cancel_->setEnabled(false);
    // repaint paints at once, so the finished state shows before the queued step runs.
    repaint();
    // Queued, so `finished` runs from the event loop after markDone returns and can close the
    // window outside this call.
    if (finished) QMetaObject::invokeMethod(this, finished, Qt::QueuedConnection);
}

void LinkProgressWindow::tick() {
    if (determinate()) return;
    // Advances 4 per 60 ms tick and wraps at 100 (0, 4, ..., 96, 0): one sweep every 25 ticks,
    // which is 1.5 s.
    position_ = (position_ + kAnimationStep) % 100;
    update();
}

void LinkProgressWindow::keyPressEvent(QKeyEvent* e) {
    // Esc asks the worker to stop but does not close the window.
    if (e->key() == Qt::Key_Escape) {
        cancelRequested().exchange(true);
        return;
    }
    QWidget::keyPressEvent(e);
}

void LinkProgressWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colours_.panel);
    p.setPen(colours_.border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(0, 0, width(), kStripHeight), colours_.accent);
    p.setFont(interfaceFont(15, QFont::DemiBold));
    p.setPen(colours_.onAccent);
    p.drawText(QRect(kTextX, 0, width() - 2 * kTextX, kStripHeight), Qt::AlignVCenter | Qt::AlignLeft,
               title());

    const QFont small = interfaceFont(13);
    p.setFont(small);
    p.setPen(colours_.dimText);
    const QRect urlRect(QPoint(kTextX, kUrlTop), QPoint(width() - kTextX - 1, kUrlBottom - 1));
    p.drawText(urlRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(small).elidedText(url_, Qt::ElideRight, urlRect.width()));

    const QRect frame(QPoint(kBarInset, kBarTop), QPoint(width() - kBarInset - 1, kBarBottom - 1));
    p.setPen(colours_.border);
    p.setBrush(colours_.face);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    // The frame spans x 20 to 499; the outline is drawn one pixel smaller, and the fill area is
    // one more pixel inside (x 21 to 498, 478 px wide, rows 85 to 94).
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    const int innerWidth = inner.width();
    QRect fill;
    if (determinate()) {
        // Percent is capped at 100; at 50 the fill is 478 * 50 / 100 = 239 px.
        fill = QRect(inner.left(), inner.top(), innerWidth * std::min(percent_, 100) / 100, inner.height());
    } else {
        // The block is a quarter of the inner width, capped at 90: 478 / 4 = 119 gives 90. Its
        // left edge is 21 + 388 * position / 100, so position 96 puts it at 393, and it ends at
        // 483, inside the bar.
        const int block = std::min(innerWidth / 4, kBlockMax);
        fill =
            QRect(inner.left() + (innerWidth - block) * position_ / 100, inner.top(), block, inner.height());
    }
    p.fillRect(fill, colours_.accent);
}

} // namespace vel
