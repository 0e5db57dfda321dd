#pragma once
// A window's toolbar: themed buttons with vector icons, labels, drop-down arrows, a pressed set
// and the active tool, reporting clicks through callbacks.

#include "ui/theme.h"
#include "ui/toolbar_buttons.h"
#include "ui/toolbar_layout.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vel {

class Toolbar : public QWidget {
    Q_OBJECT
  public:
    Toolbar(const Theme& theme, std::vector<ToolbarButton> buttons, QWidget* parent = nullptr);

    // Follows applyTheme on its own; a direct call shows any theme.
    void setTheme(const Theme& theme);
    // The tool button shown as the active tool (0 for none).
    void setActiveTool(int id);
    int activeTool() const { return activeTool_; }
    void setPressed(int id, bool on);
    bool isPressed(int id) const { return pressed_.count(id) > 0; }
    // Height for the current width (labelled layouts fall back to compact when narrow).
    int toolbarHeight() const { return layout_.height; }
    // A button's rectangle in screen coordinates; none when the button is hidden or absent.
    std::optional<QRect> buttonRect(int id) const;
    const ToolbarLayout& currentLayout() const { return layout_; }

    // A click on a button's main part (the button identifier).
    std::function<void(int id)> onCommand;
    // A press on an arrow part: the button identifier and its rectangle in screen coordinates.
    std::function<void(int id, QRect screenRect)> onArrow;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    bool event(QEvent* e) override;
    // Labelled buttons take their label's width, so another language lays the bar out anew.
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    ToolbarLayout layoutFor(int width) const;
    void relayout();
    int entryAt(QPoint pos) const;
    bool inArrowPart(int entry, QPoint pos) const;
    bool isLit(const ToolbarButton& b) const;
    void paintPlates(QPainter& p) const;
    void paintButton(QPainter& p, int entry) const;

    const Theme* theme_;
    std::vector<ToolbarButton> buttons_;
    ToolbarLayout layout_;
    int activeTool_ = 0;
    std::set<int> pressed_;
    int hover_ = -1; // entry under the pointer
    int held_ = -1;  // entry under a held press
};

} // namespace vel
