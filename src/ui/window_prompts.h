#pragma once
// What the volume windows ask of the user: file names, message boxes, printing. The windows talk
// to this interface so tests can answer in place of the user; `qtPrompts` shows the real dialogs.

#include <QImage>
#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace vel {

struct FileFilter {
    QString filters;       // "STL (*.stl);;*.* (*.*)"
    QString defaultSuffix; // without the dot
    QString defaultName;   // may be empty
};

class WindowPrompts {
  public:
    enum class Icon { information, warning, error };
    virtual ~WindowPrompts() = default;
    // A save dialog with an overwrite prompt; nothing when cancelled.
    virtual std::optional<std::filesystem::path> savePath(QWidget* owner, const FileFilter& filter) = 0;
    // An open dialog for an existing file; nothing when cancelled.
    virtual std::optional<std::filesystem::path> openPath(QWidget* owner, const FileFilter& filter) = 0;
    virtual void message(QWidget* owner, Icon icon, const QString& title, const QString& text) = 0;
    // A question with OK and Cancel; true only for OK.
    virtual bool confirm(QWidget* owner, const QString& title, const QString& text) = 0;
    // The print dialog, then one page; false when nothing was printed (`cancelled` tells why).
    virtual bool print(QWidget* owner, const QImage& image, const QString& documentName, bool& cancelled) = 0;
};

// The real dialogs.
WindowPrompts& qtPrompts();

// Asks whichever prompts `target` names at the time of each question, so windows made with it can
// be answered by a script (the self-test) later on.
class SwitchablePrompts final : public WindowPrompts {
  public:
    WindowPrompts* target = &qtPrompts();

    std::optional<std::filesystem::path> savePath(QWidget* owner, const FileFilter& filter) override {
        return target->savePath(owner, filter);
    }
    std::optional<std::filesystem::path> openPath(QWidget* owner, const FileFilter& filter) override {
        return target->openPath(owner, filter);
    }
    void message(QWidget* owner, Icon icon, const QString& title, const QString& text) override {
        target->message(owner, icon, title, text);
    }
    bool confirm(QWidget* owner, const QString& title, const QString& text) override {
        return target->confirm(owner, title, text);
    }
    bool print(QWidget* owner, const QImage& image, const QString& documentName, bool& cancelled) override {
        return target->print(owner, image, documentName, cancelled);
    }
};

} // namespace vel
