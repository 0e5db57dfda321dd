#pragma once
// Answers the volume windows' dialogs in place of the user and records the message boxes.

#include "ui/window_prompts.h"

#include <deque>
#include <functional>
#include <vector>

namespace volume_test {

class FakePrompts final : public vel::WindowPrompts {
  public:
    struct Message {
        Icon icon;
        QString title, text;
    };

    std::deque<std::filesystem::path> paths; // answers to the file dialogs, in order; none: cancel
    std::vector<Message> messages;
    std::vector<vel::FileFilter> asked;
    bool printAnswer = true;
    std::deque<bool> confirmAnswers; // answers to the questions, in order; none: Cancel
    std::vector<QString> questions;
    QImage printed;
    std::function<void()> onMessage; // runs as a box would open: what the window shows then

    std::optional<std::filesystem::path> savePath(QWidget*, const vel::FileFilter& filter) override {
        return next(filter);
    }
    std::optional<std::filesystem::path> openPath(QWidget*, const vel::FileFilter& filter) override {
        return next(filter);
    }
    void message(QWidget*, Icon icon, const QString& title, const QString& text) override {
        messages.push_back({icon, title, text});
        if (onMessage) onMessage();
    }
    bool confirm(QWidget*, const QString&, const QString& text) override {
        questions.push_back(text);
        if (confirmAnswers.empty()) return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    bool print(QWidget*, const QImage& image, const QString&, bool& cancelled) override {
        cancelled = !printAnswer;
        printed = image;
        return printAnswer;
    }
    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }

  private:
    std::optional<std::filesystem::path> next(const vel::FileFilter& filter) {
        asked.push_back(filter);
        if (paths.empty()) return std::nullopt;
        std::filesystem::path p = paths.front();
        paths.pop_front();
        return p;
    }
};

} // namespace volume_test
