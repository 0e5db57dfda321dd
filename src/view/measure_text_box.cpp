/*
 * A one-shot edit box: the constructor places, shows and focuses it, and Enter, Esc or a loss of
 * focus all lead to finish. finish runs at most once: it optionally passes the text to the
 * callback, returns the focus to the parent viewport and schedules its own deletion.
 */
#include "view/measure_text_box.h"

#include <QKeyEvent>

namespace vel {

MeasureTextBox::MeasureTextBox(QWidget* viewport, QPoint press, const QFont& font,
                               std::function<void(const QString&)> commit)
    : QLineEdit(viewport), commit_(std::move(commit)) {
    setObjectName("veldor_text");
    setFont(font);
    // The box's corner sits kOffsetX and kOffsetY above-left of the press in viewport coordinates.
    setGeometry(press.x() - kOffsetX, press.y() - kOffsetY, kWidth, kHeight);
    show();
    setFocus(Qt::OtherFocusReason);
}

void MeasureTextBox::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(true);
        break;
    case Qt::Key_Escape:
        finish(false);
        break;
    default:
        QLineEdit::keyPressEvent(e);
    }
}

void MeasureTextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    finish(true);
}

void MeasureTextBox::finish(bool commit) {
    if (finished_) return;
    finished_ = true;
    // Hiding moves the focus away; the flag above keeps that from committing a second time.
    if (commit) commit_(text());
    QWidget* viewport = parentWidget();
    hide();
    if (viewport) viewport->setFocus(Qt::OtherFocusReason);
    // deleteLater defers the deletion to the event loop, because finish runs inside this widget's
    // own key and focus handlers.
    deleteLater();
}

} // namespace vel
