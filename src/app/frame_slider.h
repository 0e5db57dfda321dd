#pragma once
// The vertical frame slider right of the viewport: a value 1…range with step buttons, a track with
// ticks and a thumb, and a label strip; user changes are reported through a callback.

#include "ui/theme.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace vel {

class FrameSlider : public QWidget {
    Q_OBJECT
  public:
    enum class Part { None, Up, Down, Track };

    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 45;

    explicit FrameSlider(const Theme& theme, QWidget* parent = nullptr);

    // Follows applyTheme on its own; a direct call shows any theme.
    void setTheme(const Theme& theme);
    // Range at least 1; the value is clamped into it without notification.
    void setRange(int range);
    void setValue(int value, bool notify);
    void addValue(int delta);
    int value() const { return value_; }
    int range() const { return range_; }

    // A value changed by the user (buttons, track, wheel, keys, addValue).
    std::function<void(int value)> onUserChange;

    // Geometry of the parts for the current size.
    QRect upButton() const;
    QRect downButton() const;
    int trackTop() const;
    int trackBottom() const;
    double thumbY() const;
    Part hitTest(QPoint pos) const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void userSet(int value);
    int valueAtY(double y) const;
    double yOfValue(int value) const;
    void repeatStep();
    void setHover(Part part);
    void paintButtons(QPainter& p) const;
    void paintTrack(QPainter& p) const;
    void paintTicks(QPainter& p) const;
    void paintThumb(QPainter& p) const;
    void paintLabels(QPainter& p) const;

    const Theme* theme_;
    int range_ = 1;
    int value_ = 1;
    Part hover_ = Part::None;
    Part held_ = Part::None;
    bool dragging_ = false;
    int wheelRemainder_ = 0;
    QTimer repeat_;
};

} // namespace vel
