/*
 * Implements the modal text prompt. The constructor builds a frameless tool window with a styled
 * QLineEdit, and inputBox runs it in a local QEventLoop until finish reports the outcome through
 * onDone. Every way out ends in finish: Open or Cancel clicks, the close mark, Enter or Esc in the
 * window or the edit, or an outside close. The done_ flag lets the outcome be reported only once.
 * Buttons and the close mark are painted rather than widgets, so clicks are hit-tested against the
 * same rectangles paintEvent draws.
 */
#include "net/ui/input_box.h"

#include "load/text_table.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vel {

namespace {

constexpr int kTextX = 14;
constexpr int kHintTop = 38, kHintBottom = 60;
// The edit sits below the hint band (38 to 59) with 16 px margins: 16 + 528 + 16 = 560 = kWidth.
constexpr QRect kEditRect{16, 64, 528, 20};
constexpr int kCloseWidth = 36;
constexpr const char* kCloseMark = "\u2715";

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

} // namespace

InputBoxWindow::InputBoxWindow(QWidget* parent, const QString& title, const QString& hint,
                               const QString& text, const ThemeColours& colours)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), title_(title), hint_(hint), colours_(colours),
      edit_(new QLineEdit(text, this)) {
    setObjectName(QStringLiteral("veldor_input"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    edit_->setGeometry(kEditRect);
    edit_->setFont(interfaceFont(13));
    edit_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;}")
                             .arg(colours.face.name(), colours.text.name(), colours.border.name()));
    // The filter sends Enter and Esc to handleKey before the line edit handles them, even while
    // the edit has focus.
    edit_->installEventFilter(this);
    if (parent) {
        const QRect owner = parent->frameGeometry();
        // Centres the box on the parent's frame; for a frame centred at (800, 450), the top-left
        // lands at (520, 371).
        move(owner.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

QRect InputBoxWindow::openRect() const {
    // For 560x158, Open covers x 334 to 435 and y 110 to 139 (102x30), and Cancel covers x 450 to
    // 545 on the same rows.
    return QRect(QPoint(width() - 226, height() - 48), QPoint(width() - 124 - 1, height() - 18 - 1));
}

QRect InputBoxWindow::cancelRect() const {
    return QRect(QPoint(width() - 110, height() - 48), QPoint(width() - 14 - 1, height() - 18 - 1));
}

QRect InputBoxWindow::closeRect() const { return QRect(width() - kCloseWidth, 0, kCloseWidth, kStripHeight); }

void InputBoxWindow::finish(bool confirmed) {
    // close() below triggers closeEvent, which calls finish(false) again; this guard makes that
    // call return at once, so the first outcome (for example true from Open) is the one reported.
    if (done_) return;
    done_ = true;
    close();
    if (onDone) onDone(confirmed);
}

void InputBoxWindow::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // When finish has already run, this is a no-op; otherwise an outside close is reported as a
    // cancel.
    finish(false);
}

void InputBoxWindow::mouseReleaseEvent(QMouseEvent* e) {
    // Only left-button releases count, and the press position is not checked, so a press elsewhere
    // that is released over a button still acts.
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (openRect().contains(pos))
        finish(true);
    else if (cancelRect().contains(pos) || closeRect().contains(pos))
        finish(false);
}

bool InputBoxWindow::handleKey(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    // Return and keypad Enter confirm; Escape cancels.
    finish(key != Qt::Key_Escape);
    return true;
}

void InputBoxWindow::keyPressEvent(QKeyEvent* e) {
    if (!handleKey(e->key())) QWidget::keyPressEvent(e);
}

bool InputBoxWindow::eventFilter(QObject* watched, QEvent* e) {
    // Returning true consumes the key so the edit does not also act on it; other events go to the
    // default filter.
    if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e)->key())) return true;
    return QWidget::eventFilter(watched, e);
}

void InputBoxWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colours_.panel);
    p.setPen(colours_.border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(0, 0, width(), kStripHeight), colours_.accent);
    p.setPen(colours_.onAccent);
    p.setFont(interfaceFont(15, QFont::DemiBold));
    // The title stops before the 36 px close-mark column on the right of the strip.
    p.drawText(QRect(kTextX, 0, width() - kTextX - kCloseWidth, kStripHeight),
               Qt::AlignVCenter | Qt::AlignLeft, title_);
    p.drawText(closeRect(), Qt::AlignCenter, QString::fromUtf8(kCloseMark));

    p.setFont(interfaceFont(13));
    p.setPen(colours_.dimText);
    // TextSingleLine keeps a long hint on one line within its 22 px band.
    p.drawText(QRect(QPoint(kTextX, kHintTop), QPoint(width() - kTextX - 1, kHintBottom - 1)),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, hint_);

    const auto button = [&](const QRect& r, const QString& label, bool primary) {
        p.setPen(primary ? colours_.accent : colours_.border);
        p.setBrush(primary ? colours_.accent : colours_.face);
        // The half-pixel inset puts the antialiased one-pixel outline on pixel centres.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(primary ? colours_.onAccent : colours_.text);
        p.drawText(r, Qt::AlignCenter, label);
    };
    button(openRect(), text("open"), true);
    button(cancelRect(), text("cancel"), false);
}

bool inputBox(QWidget* parent, const QString& title, const QString& hint, QString& buffer, int capacity,
              const ThemeColours& colours) {
    // The window lives on this stack frame; loop.exec blocks this call while the application keeps
    // handling events.
    InputBoxWindow window(parent, title, hint, buffer, colours);
    QEventLoop loop;
    bool confirmed = false;
    window.onDone = [&](bool ok) {
        confirmed = ok;
        // Keeps at most capacity - 1 characters: capacity 64 keeps 63, and a capacity of 1 or less
        // gives an empty text. On cancel, buffer is left unchanged.
        if (ok) buffer = window.edit().text().left(std::max(capacity - 1, 0));
        loop.quit();
    };
    window.show();
    window.activateWindow();
    // Focus goes to the edit so typing goes straight in; Enter and Esc still work through the
    // filter.
    window.edit().setFocus();
    // Returns after onDone quits the loop, and every close path ends in finish, so an outside
    // close also ends the wait.
    loop.exec();
    return confirmed;
}

} // namespace vel
