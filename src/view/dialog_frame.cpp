/*
 * A frameless tool window that hosts one DialogPage. It fills the panel and lets the page paint
 * its scrolled content, then draws the title bar and close box over it. Clicks, pointer moves and
 * keys go to the page first; the frame itself handles the close box, Escape and scrolling. exec
 * runs a private QEventLoop that hideEvent or the destructor ends, and result holds the page
 * action that closed the window.
 */
#include "view/dialog_frame.h"

#include "ui/faces.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace vel {

namespace {

constexpr int kTitleLeft = 28;
constexpr int kTitleRightGap = 48;
constexpr int kCloseSize = 36;
constexpr int kLineStep = 40;  // Up and Down arrows
constexpr int kPageStep = 200; // Page Up and Page Down

} // namespace

namespace dlg {

QSize dialogSize(Kind kind) { return kind == Kind::Tags ? QSize(760, 600) : QSize(700, 560); }

} // namespace dlg

QFont dialogTitleFont() { return interfaceFont(15, QFont::DemiBold); }
QFont dialogBoldFont() { return interfaceFont(12, QFont::Bold); }
QFont dialogBodyFont() { return interfaceFont(14); }
QFont dialogMonoFont() { return monoFont(13); }

DialogFrame::DialogFrame(QWidget* owner, const QString& title, QSize size, std::unique_ptr<DialogPage> page,
                         const ThemeColours& style)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), title_(title), page_(std::move(page)),
      style_(style) {
    setObjectName(QStringLiteral("veldor_dlg"));
    setWindowTitle(title);
    setFixedSize(size);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowModality(Qt::ApplicationModal);
    // Called after setFixedSize, so the page places its child widgets against the final size.
    page_->attach(*this, style_);
}

DialogFrame::~DialogFrame() {
    // Ends a loop still run by exec, so exec can return.
    if (loop_) loop_->exit();
}

void DialogFrame::exec() {
    // The owner's centre is mapped to global coordinates because this is a top-level tool window.
    if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - QPoint(width() / 2, height() / 2));
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    setFocus();
    // A quit of the application ends every loop at once, this one included.
    if (isVisible()) loop.exec();
    // Cleared so that running() reports false and a later hide does not reach the finished loop.
    loop_ = nullptr;
    hide();
    if (QWidget* owner = parentWidget()) {
        owner->activateWindow();
        owner->setFocus();
    }
}

int DialogFrame::maxScroll() const {
    const int content = page_->contentHeight();
    if (content <= 0) return 0;
    // Visible height is the client area below the title bar minus the page's reserve. For example,
    // 560 - 42 - 60 = 458; with content of 900 the limit is 442.
    const int visible = height() - dlg::kContentTop - page_->bottomReserve();
    return std::max(0, content - visible);
}

void DialogFrame::setScroll(int offset) {
    // Repaints only when the clamped offset actually moves.
    const int clamped = std::clamp(offset, 0, maxScroll());
    if (clamped == scroll_) return;
    scroll_ = clamped;
    update();
}

// The box starts kCloseSize + 1 pixels from the right edge, just inside the one-pixel border.
QRect DialogFrame::closeRect() const { return {width() - 37, 1, kCloseSize, kCloseSize}; }

void DialogFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), style_.panel);
    // The page paints first; the title bar drawn after it covers content scrolled up beneath it.
    page_->paint(p, size(), scroll_, hover_, style_);

    // The title bar stays above scrolled content.
    p.fillRect(QRect(1, 1, width() - 2, dlg::kTitleBarHeight), style_.panel);
    p.setPen(style_.border);
    p.drawLine(0, dlg::kTitleBarHeight, width() - 1, dlg::kTitleBarHeight);
    p.drawRect(0, 0, width() - 1, height() - 1);
    const QFont title = dialogTitleFont();
    const int titleWidth = width() - kTitleRightGap - kTitleLeft;
    p.setFont(title);
    p.setPen(style_.text);
    p.drawText(QRect(kTitleLeft, 0, titleWidth, dlg::kTitleBarHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(title_, Qt::ElideRight, titleWidth));

    const QRect close = closeRect();
    if (close.contains(hover_)) p.fillRect(close, style_.activeCard);
    p.setFont(dialogBodyFont());
    p.setPen(style_.text);
    p.drawText(close, Qt::AlignCenter, QStringLiteral("✕"));
}

void DialogFrame::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus();
    const QPoint pos = e->position().toPoint();
    if (closeRect().contains(pos)) {
        // close() hides the window, and hideEvent ends the loop; result_ stays none for the close
        // box.
        close();
        return;
    }
    const PageAction action = page_->click(pos, size(), scroll_);
    // Repaints even when there is no action, since a click may change the page's own state.
    update();
    if (action == PageAction::none) return;
    result_ = action;
    close();
}

void DialogFrame::track(QPoint pos) {
    if (pos == hover_) return;
    hover_ = pos;
    const bool hand = closeRect().contains(pos) || page_->clickable(pos, size(), scroll_);
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void DialogFrame::mouseMoveEvent(QMouseEvent* e) { track(e->position().toPoint()); }

// (-1, -1) lies outside every target, so it clears the hover highlight and resets the cursor
// shape.
void DialogFrame::leaveEvent(QEvent*) { track({-1, -1}); }

void DialogFrame::wheelEvent(QWheelEvent* e) {
    if (page_->contentHeight() <= 0) return;
    // A positive delta (wheel turned away) scrolls toward the top. A standard notch of 120 moves
    // 120 pixels.
    setScroll(scroll_ - e->angleDelta().y());
}

void DialogFrame::keyPressEvent(QKeyEvent* e) {
    // The page's filter comes first, so a page can claim keys such as Escape or the arrows.
    if (page_->key(*e)) {
        update();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Pages that do not scroll ignore the arrow and page keys.
    if (page_->contentHeight() <= 0) return;
    switch (e->key()) {
    case Qt::Key_Up:
        setScroll(scroll_ - kLineStep);
        break;
    case Qt::Key_Down:
        setScroll(scroll_ + kLineStep);
        break;
    case Qt::Key_PageUp:
        setScroll(scroll_ - kPageStep);
        break;
    case Qt::Key_PageDown:
        setScroll(scroll_ + kPageStep);
        break;
    default:
        break;
    }
}

void DialogFrame::hideEvent(QHideEvent*) {
    // Any hide, including the one close() causes, ends the exec loop.
    if (loop_) loop_->exit();
}

} // namespace vel
