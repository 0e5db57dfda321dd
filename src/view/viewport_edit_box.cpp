/*
 * Implements the edit box's closing rules. Enter, Esc and focus loss all lead to finish, which
 * commits at most once, hides the box, gives the focus back to the parent viewport and schedules
 * the box's own deletion.
 */
#include "view/viewport_edit_box.h"

#include <QKeyEvent>

namespace vel {

ViewportEditBox::ViewportEditBox(QWidget* viewport, QRect box, const QFont& font, const QString& text,
                                 std::function<void(const QString&)> commit)
    : QLineEdit(viewport), commit_(std::move(commit)) {
    setFont(font);
    setGeometry(box);
    setText(text);
    selectAll();
    show();
    setFocus(Qt::OtherFocusReason);
}

void ViewportEditBox::keyPressEvent(QKeyEvent* e) {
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

void ViewportEditBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    finish(true);
}

// The commit callback reads the text before the box is hidden. deleteLater defers destruction
// until control returns to the event loop, so this call and its caller can still touch the object.
void ViewportEditBox::finish(bool commit) {
    if (finished_) return;
    finished_ = true;
    // Hiding moves the focus away; the flag above keeps that from committing a second time.
    if (commit) commit_(text());
    QWidget* viewport = parentWidget();
    hide();
    if (viewport) viewport->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

} // namespace vel
