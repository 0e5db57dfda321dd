/*
 * Saves an image as a PNG or JPEG file chosen through a save dialog. exportViewport and
 * saveWindowPng supply the image and the default name; saveTo asks chooseSavePath for a path and
 * hands it to writeImageFile. A cancelled dialog gives a default SaveOutcome, neither written nor
 * failed. A failed write carries saveFailureText, made from the file name and the writer's error.
 * Writing goes through QSaveFile, so the target is replaced only on commit.
 */
#include "ui/export_image.h"

#include "load/text_table.h"

#include <QFileDialog>
#include <QImageWriter>
#include <QSaveFile>
#include <QWidget>

namespace vel {
namespace {

// Converting through UTF-16 in both directions keeps path characters beyond ASCII intact.
QString toQString(const std::filesystem::path& p) { return QString::fromStdU16String(p.u16string()); }

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

// This is Qt's writer format name, which is kept apart from the file suffix; for JPEG the suffix
// is "jpg".
const char* writerFormat(ExportFormat f) { return f == ExportFormat::png ? "png" : "jpeg"; }

QString defaultSuffix(ExportFormat f) {
    return f == ExportFormat::png ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString filterText(ExportFormat f) {
    return f == ExportFormat::png ? QStringLiteral("PNG (*.png)") : QStringLiteral("JPEG (*.jpg)");
}

SaveOutcome saveTo(QWidget* owner, const QImage& image, const QString& defaultName, ExportFormat format) {
    const std::optional<std::filesystem::path> path = chooseSavePath(owner, defaultName, format);
    // No path means the user cancelled, which gives an empty outcome with no failure text.
    if (!path) return {};
    std::string error;
    if (!writeImageFile(image, *path, format, error)) return {false, saveFailureText(*path, error)};
    return {true, {}};
}

} // namespace

bool writeImageFile(const QImage& image, const std::filesystem::path& path, ExportFormat format,
                    std::string& error) {
    if (image.isNull()) {
        error = lookupText("imgEmpty");
        return false;
    }
    QSaveFile file(toQString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    QImageWriter writer(&file, writerFormat(format));
    if (format == ExportFormat::jpeg) writer.setQuality(kJpegQuality);
    // Converting to 24-bit RGB drops any alpha before either writer sees the image. On failure,
    // cancelWriting discards the temporary file, so an existing target stays untouched.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) {
        error = writer.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    // commit() renames the temporary file over the target; until it succeeds, nothing at the path
    // has changed.
    if (!file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> chooseSavePath(QWidget* owner, const QString& defaultName,
                                                    ExportFormat format) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filterText(format));
    dialog.setDefaultSuffix(defaultSuffix(format));
    // The preselected name is cut to kMaxSavePathChars characters.
    dialog.selectFile(defaultName.left(kMaxSavePathChars));
    // A closed dialog and an empty selection both count as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    if (chosen.isEmpty()) return std::nullopt;
    return toPath(chosen);
}

SaveOutcome exportViewport(QWidget* owner, const QImage& frame, ExportFormat format) {
    // With no frame the failure has no path, so its text carries no file name, only the reason.
    if (frame.isNull()) return {false, saveFailureText({}, lookupText("imgNone"))};
    const QString name =
        format == ExportFormat::png ? QStringLiteral("VELDOR.png") : QStringLiteral("VELDOR.jpg");
    return saveTo(owner, frame, name, format);
}

SaveOutcome saveWindowPng(QWidget* window, const QString& defaultName) {
    // This is the same guard as in captureWindow, but here it gives an empty outcome, the same as
    // a cancel.
    if (!window || window->isMinimized() || window->size().isEmpty()) return {};
    return saveTo(window, window->grab().toImage(), defaultName, ExportFormat::png);
}

QString saveFailureText(const std::filesystem::path& path, const std::string& error) {
    QString text = QString::fromUtf8(lookupText("saveFailed"));
    // The result is the table text, then ": name.png" when a path is known, then " (reason)" when
    // there is an error. Only the file name is shown, not its folder.
    if (!path.empty()) text += QStringLiteral(": ") + toQString(path.filename());
    if (!error.empty()) text += QStringLiteral(" (") + QString::fromStdString(error) + QStringLiteral(")");
    return text;
}

} // namespace vel
