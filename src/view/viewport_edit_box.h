#pragma once
// A one-line edit box over the viewport (the text tool's annotation, the window values): Enter or
// losing the focus commits, Esc cancels; either way the box closes and the viewport gets the focus back.

#include <QLineEdit>

#include <functional>

namespace vel {

class ViewportEditBox final : public QLineEdit {
  public:
    // Opens focused at `box` over `viewport` with `text` (all selected); `commit` receives the text.
    ViewportEditBox(QWidget* viewport, QRect box, const QFont& font, const QString& text,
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
