/*
 * Implements the user prompts with the real Qt dialogs. Save and open share one file-dialog
 * routine that differs only in accept and file mode; qtPrompts hands out one instance, created on
 * its first call.
 */
#include "ui/window_prompts.h"

#include "ui/export_capture.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace vel {
namespace {

// Converts through UTF-16 so the path is built from the full Unicode name.
std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

std::optional<std::filesystem::path> runFileDialog(QWidget* owner, const FileFilter& filter, bool save) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The filter string holds several filters joined by ;; and the dialog takes them as a list.
    dialog.setNameFilters(filter.filters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(filter.defaultSuffix);
    if (!filter.defaultName.isEmpty()) dialog.selectFile(filter.defaultName);
    // Cancelled, or accepted with no file, gives nothing; otherwise only the first chosen file is
    // used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return toPath(dialog.selectedFiles().front());
}

class QtPrompts final : public WindowPrompts {
  public:
    std::optional<std::filesystem::path> savePath(QWidget* owner, const FileFilter& filter) override {
        return runFileDialog(owner, filter, true);
    }
    std::optional<std::filesystem::path> openPath(QWidget* owner, const FileFilter& filter) override {
        return runFileDialog(owner, filter, false);
    }
    void message(QWidget* owner, Icon icon, const QString& title, const QString& text) override {
        // Any icon other than information or warning shows as critical.
        const QMessageBox::Icon qicon = icon == Icon::information ? QMessageBox::Information
                                        : icon == Icon::warning   ? QMessageBox::Warning
                                                                  : QMessageBox::Critical;
        QMessageBox box(qicon, title, text, QMessageBox::Ok, owner);
        box.exec();
    }
    bool confirm(QWidget* owner, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
        // Cancel is the default button, so pressing Enter does not confirm.
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }
    bool print(QWidget* owner, const QImage& image, const QString& documentName, bool& cancelled) override {
        cancelled = false;
        // A null image fails before any dialog opens, with cancelled left false, so the caller can
        // tell it from a user's cancel.
        if (image.isNull()) return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(documentName);
        QPrintDialog dialog(&printer, owner);
        if (dialog.exec() != QDialog::Accepted) {
            cancelled = true;
            return false;
        }
        return printImage(printer, image);
    }
};

} // namespace

WindowPrompts& qtPrompts() {
    static QtPrompts prompts;
    return prompts;
}

} // namespace vel
