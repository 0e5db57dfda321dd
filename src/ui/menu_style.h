#pragma once
// Pop-up menus drawn in the current theme's colours: item heights, check squares, a shortcut column
// and dimmed unavailable items.

#include <QProxyStyle>

namespace vel {

inline constexpr int kMenuSeparatorHeight = 9;
inline constexpr int kMenuSubmenuHeight = 24;
inline constexpr int kMenuItemHeight = 27;

class MenuStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;

    void polish(QWidget* widget) override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// Wraps the application's style so that every menu, submenus included, is drawn themed.
void installMenuStyle();

} // namespace vel
