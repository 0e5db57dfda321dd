#pragma once
// Closes whatever a command opens on the real main window (menus, dialogs, message boxes, the link
// box, other windows) and notes each one, so that modal loops end and a test can tell which
// window a command opened.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class WindowWatch {
  public:
    // `keep`: the main window, which is never closed.
    explicit WindowWatch(QWidget* keep = nullptr) : keep_(keep) {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeOpenWindows(); });
        timer_.start();
    }
    void setKeep(QWidget* keep) { keep_ = keep; }
    void stop() { timer_.stop(); }
    void start() { timer_.start(); }

    // What was closed since the last call, one text each: "menu", "open files", "open folder",
    // "save png", "save jpg", "print", "veldor_dlg: <title>", "veldor_input: <title>",
    // "message: <title>: <text>", or the widget's class name.
    std::vector<std::string> take() {
        closeOpenWindows();
        return std::exchange(seen_, {});
    }

  private:
    static std::string describe(QWidget* w) {
        if (auto* f = qobject_cast<QFileDialog*>(w)) {
            if (f->acceptMode() == QFileDialog::AcceptSave) return "save " + f->defaultSuffix().toStdString();
            return f->fileMode() == QFileDialog::Directory ? "open folder" : "open files";
        }
        if (auto* m = qobject_cast<QMessageBox*>(w))
            return "message: " + m->windowTitle().toStdString() + ": " + m->text().toStdString();
        const std::string cls = w->metaObject()->className();
        if (cls.find("PrintDialog") != std::string::npos) return "print";
        if (w->objectName().startsWith("veldor_"))
            return w->objectName().toStdString() + ": " + w->windowTitle().toStdString();
        return cls;
    }

    void closeOpenWindows() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            seen_.push_back("menu");
            popup->close();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen_.push_back(describe(modal));
            modal->close();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == keep_ || !w->isVisible() || !w->isWindow()) continue;
            if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
            seen_.push_back(describe(w));
            w->close();
        }
    }

    QTimer timer_;
    QPointer<QWidget> keep_;
    std::vector<std::string> seen_;
};

} // namespace testing_support
