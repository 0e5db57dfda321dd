#pragma once
// A modal one-line input ("veldor_input", 560x158): title strip with a close mark, a hint, the edit and
// the Open and Cancel buttons drawn in the client area. Enter confirms, Esc cancels.

#include "ui/faces.h"
#include "ui/theme_colours.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace vel {

class InputBoxWindow final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 560, kHeight = 158;
    static constexpr int kStripHeight = 38;

    InputBoxWindow(QWidget* parent, const QString& title, const QString& hint, const QString& text,
                   const ThemeColours& colours);

    QLineEdit& edit() { return *edit_; }
    QRect openRect() const;
    QRect cancelRect() const;
    QRect closeRect() const;
    // Called once with true (confirmed) or false when the window is done.
    std::function<void(bool)> onDone;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Closed from outside (window manager, application quit): a cancel, so the modal loop ends.
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void finish(bool confirmed);
    // Enter confirms and Esc cancels; false for any other key.
    bool handleKey(int key);

    QString title_, hint_;
    ThemeColours colours_;
    QLineEdit* edit_;
    bool done_ = false;
};

// Runs the input box modally over `parent`; `buffer` holds the initial text and, when confirmed, the
// edited text cut to capacity - 1 characters. True when confirmed.
bool inputBox(QWidget* parent, const QString& title, const QString& hint, QString& buffer, int capacity,
              const ThemeColours& colours);

} // namespace vel
