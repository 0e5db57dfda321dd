#pragma once
// The self-test's stand-in for the user at the volume windows' dialogs: file names come from a queue,
// message boxes are only recorded, and printing goes into a PDF file when one is named (else the print
// dialog counts as cancelled).

#include "ui/export_capture.h"
#include "ui/window_prompts.h"

#include <QPrinter>

#include <deque>
#include <filesystem>
#include <optional>

namespace vel {

class ScriptedPrompts final : public WindowPrompts {
  public:
    std::deque<std::filesystem::path> paths;
    std::filesystem::path pdf;
    QString lastMessage;

    std::optional<std::filesystem::path> savePath(QWidget*, const FileFilter&) override { return next(); }
    std::optional<std::filesystem::path> openPath(QWidget*, const FileFilter&) override { return next(); }
    bool confirmAnswer = false;
    void message(QWidget*, Icon, const QString&, const QString& text) override { lastMessage = text; }
    bool confirm(QWidget*, const QString&, const QString& text) override {
        lastMessage = text;
        return confirmAnswer;
    }
    bool print(QWidget*, const QImage& image, const QString& documentName, bool& cancelled) override {
        cancelled = pdf.empty();
        if (cancelled) return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setDocName(documentName);
        return printImage(printer, image);
    }

  private:
    std::optional<std::filesystem::path> next() {
        if (paths.empty()) return std::nullopt;
        std::filesystem::path p = paths.front();
        paths.pop_front();
        return p;
    }
};

// Points the volume windows' prompts at a script for the life of the object.
class PromptsScripted {
  public:
    PromptsScripted(SwitchablePrompts& prompts, WindowPrompts& script)
        : prompts_(prompts), previous_(prompts.target) {
        prompts_.target = &script;
    }
    ~PromptsScripted() { prompts_.target = previous_; }
    PromptsScripted(const PromptsScripted&) = delete;
    PromptsScripted& operator=(const PromptsScripted&) = delete;

  private:
    SwitchablePrompts& prompts_;
    WindowPrompts* previous_;
};

} // namespace vel
