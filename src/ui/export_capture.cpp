/*
 * Grabs a window into a 32-bit RGB image and sends it either to the system clipboard or, through
 * the print dialog, to one printed page where it is scaled to fit and centred. captureWindow makes
 * the image that the other calls take. Each consumer refuses a null image, so a minimised or
 * zero-sized window ends in a false result rather than an empty copy or page. printWindowImage
 * runs the dialog and hands the chosen printer to printImage, which lays the bitmap out with
 * fitCentred.
 */
#include "ui/export_capture.h"

#include "load/text_table.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace vel {

QString clipboardFailureText() { return QString::fromUtf8(lookupText("clipFailed")); }

QString printFailureText() { return QString::fromUtf8(lookupText("printFailed")); }

QImage captureWindow(QWidget* window) {
    // A minimised or empty window yields a null QImage, which every consumer below rejects.
    if (!window || window->isMinimized() || window->size().isEmpty()) return {};
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool copyImageToClipboard(const QImage& image) {
    if (image.isNull()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(image);
    return true;
}

QRectF fitCentred(const QSizeF& page, const QSize& bitmap) {
    // Bitmap sides count as at least one pixel, so a degenerate capture never divides by zero.
    const double bw = std::max(1, bitmap.width()), bh = std::max(1, bitmap.height());
    // The smaller of the two scale factors keeps the whole bitmap on the page. Example: a page of
    // 800×1000 and a bitmap of 400×200 give scales 2 and 5, so s is 2, w is 800 and h is 400, and
    // the rectangle lands at (0, 300).
    const double s = std::min(page.width() / bw, page.height() / bh);
    const double w = bw * s, h = bh * s;
    return {(page.width() - w) / 2, (page.height() - h) / 2, w, h};
}

bool printImage(QPrinter& printer, const QImage& image) {
    if (image.isNull()) return false;
    printer.setDocName(QStringLiteral("VELDOR"));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // This is the paintable page area in device pixels at the printer's resolution; only its size
    // is passed on.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitCentred(QSizeF(page.size()), image.size()), image);
    // The result of end() becomes the function's result, so a page that was not finished counts as
    // a failure.
    return painter.end();
}

bool printWindowImage(QWidget* owner, const QImage& image, bool& cancelled) {
    cancelled = false;
    if (image.isNull()) return false;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    // A rejected dialog counts as a cancel and is flagged so that it can be told apart from a
    // failed print.
    if (dialog.exec() != QDialog::Accepted) {
        cancelled = true;
        return false;
    }
    return printImage(printer, image);
}

} // namespace vel
