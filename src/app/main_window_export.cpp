// Export, clipboard and print of the main window; a failure is told in the status line.

#include "app/main_window.h"
#include "ui/export_capture.h"
#include "ui/export_image.h"

namespace vel {

void MainWindow::exportImage(ExportFormat format) {
    const SaveOutcome outcome = exportViewport(this, viewport_->grabImage(), format);
    if (!outcome.failure.isEmpty()) setStatusMessage(outcome.failure);
}

void MainWindow::copyView() {
    if (!copyImageToClipboard(captureWindow(viewport_->widget()))) setStatusMessage(clipboardFailureText());
}

void MainWindow::print(bool wholeWindow) {
    bool cancelled = false;
    const QImage capture = captureWindow(wholeWindow ? static_cast<QWidget*>(this) : viewport_->widget());
    if (!printWindowImage(this, capture, cancelled) && !cancelled) setStatusMessage(printFailureText());
}

void MainWindow::copyAll() {
    if (!copyImageToClipboard(captureWindow(this))) setStatusMessage(clipboardFailureText());
}

} // namespace vel
