#pragma once
// Saving the drawn viewport (or a window's capture) as a PNG or JPEG file.

#include <QImage>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace vel {

enum class ExportFormat { png = 0, jpeg = 1 };

inline constexpr int kJpegQuality = 90;
inline constexpr int kMaxSavePathChars = 259;

// Writes `image` as 8-bit RGB, completely or not at all (temporary file in the target folder,
// then renamed); false with `error` set otherwise.
bool writeImageFile(const QImage& image, const std::filesystem::path& path, ExportFormat format,
                    std::string& error);

// The save dialog owned by `owner` with the format's single filter, the default name and an
// overwrite prompt; nothing when the user cancels.
std::optional<std::filesystem::path> chooseSavePath(QWidget* owner, const QString& defaultName,
                                                    ExportFormat format);

// What a save ended in, with the status-line text for a failure.
struct SaveOutcome {
    bool written = false;
    QString failure; // empty unless the write failed
};

// Asks for a path ("VELDOR.png" / "VELDOR.jpg") and writes the viewport image there.
SaveOutcome exportViewport(QWidget* owner, const QImage& frame, ExportFormat format);

// Captures `window`'s client area and saves it as PNG under a name the user confirms.
SaveOutcome saveWindowPng(QWidget* window, const QString& defaultName);

// The status-line text of a failed write.
QString saveFailureText(const std::filesystem::path& path, const std::string& error);

} // namespace vel
