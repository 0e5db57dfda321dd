#pragma once
// The fusion picker: the list of the other series, nine opacity buttons (10 % … 90 %), Apply and
// Cancel, in the shared analysis window of 470 × 380. The list shows five rows; the wheel scrolls it
// and the arrow keys move the choice, so a study of many series can be picked from.

#include "analysis/ui/fx_window.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace vel {

class FusionPicker : public FxWindow {
    Q_OBJECT
  public:
    // names: the row text of every series of the list, in list order; baseIndex is not listed.
    FusionPicker(QWidget* owner, int baseIndex, const QStringList& names);

    int selected() const { return selected_; }
    int alphaIndex() const { return alphaIndex_; }
    float opacity() const { return float(alphaIndex_ + 1) / 10.0f; }
    bool applied() const { return applied_; }

    // Hit test: 0 … 8 the opacity buttons, 10 Apply, 11 Cancel, 12 close; −1 elsewhere.
    int hitTest(QPoint at) const;
    QRect opacityButton(int k) const { return {16 + 82 * (k % 5), 246 + 34 * (k / 5), 74, 26}; }
    QRect applyButton() const { return QRect(QPoint(16, height() - 52), QPoint(136, height() - 18)); }
    QRect cancelButton() const { return QRect(QPoint(148, height() - 52), QPoint(250, height() - 18)); }
    QRect listBox() const { return QRect(QPoint(16, 54), QPoint(width() - 16, 210)); }
    // The list row of series `index` (not the base), in client coordinates, after scrolling; rows
    // scrolled out of the box lie outside it.
    QRect rowOf(int index) const;
    // Rows scrolled out above the box.
    int scroll() const { return scroll_; }

  protected:
    void paintBody(QPainter& p) override;
    void pressAt(QPoint at) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    static constexpr int kRowHeight = 26;

    int seriesAt(QPoint at) const;
    int listedCount() const;
    int visibleRows() const;
    void scrollTo(int rows);
    void select(int index);
    void paintList(QPainter& p);
    void paintButton(QPainter& p, const QRect& r, const QString& text, bool selected, bool hovered);

    int baseIndex_;
    QStringList names_;
    int selected_ = -1;
    int alphaIndex_ = 4;
    int hoverButton_ = -1;
    int hoverRow_ = -1;
    bool applied_ = false;
    int scroll_ = 0;
};

// Row text of the picker: "%d · %s" with the 1-based series number and at most 127 characters of name.
QString fusionRowText(int index, const std::string& name);

// Runs the picker over `owner`; the overlay series and opacity when the user applied one.
std::optional<std::pair<int, float>>
pickFusionOverlay(QWidget* owner, int baseIndex, const QStringList& names, const ThemeColours& colours = {});

} // namespace vel
