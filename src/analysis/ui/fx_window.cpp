/*
 * Implements the shared modal tool window. The constructor fixes its size and turns on mouse
 * tracking and focus. run() centres it over the owner, disables the owner and spins a local event
 * loop until the closed signal ends it. paintEvent draws the header strip and close mark, then
 * hands the rest to the subclass's paintBody. Esc and a left press on the close mark both go
 * through close(), and closeEvent emits closed, so either way out ends run().
 */
#include "analysis/ui/fx_window.h"

#include "load/text_table.h"
#include "ui/faces.h"
#include "ui/theme_colours.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vel {

FxWindow::FxWindow(QWidget* owner, QSize client, const QString& windowTitle, const char* headerKey)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), owner_(owner), headerKey_(headerKey) {
    // With deletion on close turned off, the object outlives close(), so its getters can still be
    // read after run() returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("veldor_fx"));
    setWindowTitle(windowTitle);
    setFixedSize(client);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QFont FxWindow::uiFont(int pixelSize, bool bold) {
    return interfaceFont(pixelSize, bold ? QFont::DemiBold : QFont::Normal);
}

void FxWindow::run() {
    if (owner_) {
        const QRect o = owner_->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
        owner_->setEnabled(false);
    }
    setEnabled(true);
    QEventLoop loop;
    // Connected before show(): closeEvent's closed signal is what quits the loop.
    connect(this, &FxWindow::closed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    setFocus();
    // Blocks here until the window closes; only then is the owner enabled again.
    loop.exec();
    if (owner_) owner_->setEnabled(true);
}

void FxWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colours_.panel);
    // The header strip is kHeaderLine pixels tall, the same height closeButton() uses for its hit
    // area.
    p.fillRect(QRect(0, 0, width(), kHeaderLine), colours_.card);
    p.setPen(colours_.border);
    p.drawLine(0, kHeaderLine, width(), kHeaderLine);
    p.setFont(uiFont(14, true));
    p.setPen(colours_.text);
    p.drawText(QRect(16, 10, width() - 60, 22), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8(lookupText(headerKey_)));
    p.setFont(uiFont(14));
    p.setPen(colours_.dimText);
    p.drawText(QRect(width() - 26, 9, 18, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("✕"));
    // Subclass drawing comes after the header, on top of the panel fill.
    paintBody(p);
}

void FxWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void FxWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (closeButton().contains(at))
        close();
    else
        pressAt(at);
}

void FxWindow::closeEvent(QCloseEvent* event) {
    // The base handler runs first, then closed is emitted, which ends run()'s loop.
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace vel
