#pragma once
// Copies of what is on the screen for the clipboard and the printer.

#include <QImage>
#include <QRectF>
#include <QString>

class QPrinter;
class QWidget;

namespace vel {

// The window's client area as a 32-bit image; null when the window is minimised or empty.
QImage captureWindow(QWidget* window);

// Puts `image` on the clipboard as a bitmap; false when there is nothing to copy or no clipboard.
bool copyImageToClipboard(const QImage& image);

// Where a bitmap lands on a page: scaled by min(page w / bitmap w, page h / bitmap h), centred.
QRectF fitCentred(const QSizeF& page, const QSize& bitmap);

// Draws `image` on one page of `printer`; true only when the page was printed.
bool printImage(QPrinter& printer, const QImage& image);

// The print dialog, then one page of `image` (document "VELDOR"); false when nothing was printed.
// `cancelled` tells a user's cancel apart from a failure.
bool printWindowImage(QWidget* owner, const QImage& image, bool& cancelled);

// The status-line texts of a failed copy and a failed print, in the language in force.
QString clipboardFailureText();
QString printFailureText();

} // namespace vel
