/*
 * Writes the viewport's grabbed image as PNG and JPEG files, prints a capture of the viewport
 * widget into a PDF file, and copies the view to the clipboard, reading each result back and
 * reporting it through check. The output folder is created when missing; a failure there is not
 * reported by itself but shows up in the export and print checks that follow.
 */
#include "app/selftest_output.h"

#include "app/commands.h"
#include "app/main_window.h"
#include "ui/export_capture.h"
#include "ui/export_image.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>

namespace vel {

namespace {

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Passes when the writer reports success and Qt reads back an image of the same size; only the
// size is compared, so JPEG's lossy compression does not matter.
void exportFormat(const QImage& view, const std::filesystem::path& file, ExportFormat format,
                  const char* name, const SelfTestCheck& check) {
    std::string error;
    const bool written = writeImageFile(view, file, format, error);
    const QImage back(qpath(file));
    check(std::string("export ") + name + ": written and read back", written && back.size() == view.size(),
          written ? "read back " + std::to_string(back.width()) + "x" + std::to_string(back.height())
                  : error);
}

// Checks only that the file begins with the five-byte PDF signature, not what the page holds.
void printToPdf(const QImage& view, const std::filesystem::path& file, const SelfTestCheck& check) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(qpath(file));
    const bool printed = printImage(printer, view);
    QFile pdf(qpath(file));
    const bool isPdf = pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
    check("print: PDF file written", printed && isPdf, printed ? "not a PDF" : "nothing printed");
}

} // namespace

void runOutputSelfTest(MainWindow& window, const std::filesystem::path& folder, const SelfTestCheck& check) {
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing.
    std::filesystem::create_directories(folder, ec);
    const QImage view = window.viewport().grabImage();
    exportFormat(view, folder / "selftest-export.png", ExportFormat::png, "PNG", check);
    exportFormat(view, folder / "selftest-export.jpg", ExportFormat::jpeg, "JPEG", check);
    printToPdf(captureWindow(window.viewport().widget()), folder / "selftest-print.pdf", check);

    // Cleared first so that an image left on the clipboard earlier cannot pass the check.
    QGuiApplication::clipboard()->clear();
    runCommand(window.dispatcher(), cmd::kCopyView);
    const QImage copied = QGuiApplication::clipboard()->image();
    // A fresh capture of the widget supplies the expected size; only the sizes are compared, not
    // the pixels.
    const QImage expected = captureWindow(window.viewport().widget());
    check("clipboard: view copied", !copied.isNull() && copied.size() == expected.size(),
          copied.isNull() ? "clipboard empty" : "wrong size");
}

} // namespace vel
