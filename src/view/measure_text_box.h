#pragma once
// The text tool's one-line edit box over the viewport: Enter or losing the focus commits, Esc
// cancels; either way the box closes and the viewport gets the focus back.

#include <QLineEdit>

#include <functional>

namespace vel {

class MeasureTextBox final : public QLineEdit {
  public:
    static constexpr int kWidth = 220, kHeight = 28;
    static constexpr int kOffsetX = 60, kOffsetY = 14; // the box's corner is this far above-left of the press

    // Opens focused over `viewport` near the press point; `commit` receives the typed text.
    MeasureTextBox(QWidget* viewport, QPoint press, const QFont& font,
                   std::function<void(const QString&)> commit);

    // Closes without committing (a newer box replaces this one, or a load replaces the images).
    void cancel() { finish(false); }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void finish(bool commit);

    std::function<void(const QString&)> commit_;
    bool finished_ = false;
};

} // namespace vel
