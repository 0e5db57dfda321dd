/*
 * Restyles Qt pop-up menus to the current theme through a proxy over the application style. polish
 * gives each menu the 13 px interface font. sizeFromContents and pixelMetric size the items and
 * the frame from the constants below, and drawControl and drawPrimitive paint the items, the empty
 * area, the panel and the border. Other elements, and widgets that are not a QMenu, go to the
 * wrapped style. installMenuStyle installs the proxy once.
 */
#include "ui/menu_style.h"

#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/toolbar_icons.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace vel {
namespace {

constexpr int kTextLeft = 28;    // normal item text
constexpr int kSubmenuLeft = 12; // submenu entry text
constexpr int kRightInset = 12;  // shortcut text and separator ends
constexpr int kCheckLeft = 10;
constexpr int kCheckSize = 6;
constexpr int kExtraWidth = 52; // beyond the text and shortcut widths
constexpr int kFrameWidth = 4;  // one border line and three panel lines
constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;

// Only pop-up menus are themed; combo-box lists that borrow menu items keep the platform look.
bool isMenu(const QWidget* widget) { return qobject_cast<const QMenu*>(widget) != nullptr; }

void drawItem(const QStyleOptionMenuItem& item, QPainter& p) {
    const Theme& t = currentTheme();
    const QRect r = item.rect;
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator is a panel fill with a one-pixel, border-coloured line across its middle,
        // inset kRightInset at each end.
        p.fillRect(r, roleColor(t, cPanel));
        p.fillRect(QRect(r.left() + kRightInset, r.top() + r.height() / 2, r.width() - 2 * kRightInset, 1),
                   roleColor(t, cBorder));
        return;
    }
    const bool selected = item.state & QStyle::State_Selected;
    const bool enabled = item.state & QStyle::State_Enabled;
    // Selected items take the theme's control face colour; all other items take the panel colour.
    p.fillRect(r, qcolor(selected ? controlFace(t) : t.c[cPanel]));

    // Qt puts the shortcut after a tab in the item text; the label is the part before the tab.
    const qsizetype tab = item.text.indexOf(u'\t');
    const QString text = tab < 0 ? item.text : item.text.left(tab);
    // Submenu entries draw in the smaller font and the accent colour, with a caret turned a
    // quarter turn; they get no check mark and no shortcut.
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        p.setFont(shellFonts().ui12);
        p.setPen(roleColor(t, cAccent));
        p.drawText(r.adjusted(kSubmenuLeft, 0, -kRightInset, 0), kTextFlags, text);
        const int arrow = 10;
        // Antialiasing is on only for the caret, and the earlier hints are restored afterwards.
        QPainter::RenderHints hints = p.renderHints();
        p.setRenderHint(QPainter::Antialiasing);
        p.save();
        // The origin is moved to the caret's centre, so the rotation turns the caret in place.
        p.translate(r.right() - kRightInset - arrow / 2.0, r.center().y() + 0.5);
        p.rotate(-90);
        drawIcon(p, iconCaret, QRectF(-arrow / 2.0, -arrow / 2.0, arrow, arrow), roleColor(t, cDimText), 1.6);
        p.restore();
        p.setRenderHints(hints);
        return;
    }
    // The check mark is a small accent square, drawn only for checkable items that are checked.
    if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked) {
        p.fillRect(
            QRect(r.left() + kCheckLeft, r.top() + (r.height() - kCheckSize) / 2, kCheckSize, kCheckSize),
            roleColor(t, cAccent));
    }
    p.setFont(shellFonts().ui13);
    p.setPen(roleColor(t, enabled ? cText : cDimText));
    p.drawText(r.adjusted(kTextLeft, 0, -kRightInset, 0), kTextFlags, text);
    if (tab >= 0) {
        p.setPen(roleColor(t, cDimText));
        // The shortcut uses the same rectangle, aligned right and in the dim colour.
        p.drawText(r.adjusted(kTextLeft, 0, -kRightInset, 0), kTextFlags | Qt::AlignRight,
                   item.text.mid(tab + 1));
    }
}

QSize itemSize(const QStyleOptionMenuItem& item) {
    switch (item.menuItemType) {
    case QStyleOptionMenuItem::Separator:
        return {kExtraWidth, kMenuSeparatorHeight};
    case QStyleOptionMenuItem::SubMenu:
        return {QFontMetrics(shellFonts().ui12).horizontalAdvance(item.text) + kExtraWidth,
                kMenuSubmenuHeight};
    default: {
        // The menu adds the widest shortcut itself, measured in its own font (set in polish).
        const qsizetype tab = item.text.indexOf(u'\t');
        const QString text = tab < 0 ? item.text : item.text.left(tab);
        // Example: a label 100 px wide in the 13 px font asks for 152 px, at kMenuItemHeight.
        return {QFontMetrics(shellFonts().ui13).horizontalAdvance(text) + kExtraWidth, kMenuItemHeight};
    }
    }
}

} // namespace

void MenuStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* menu = qobject_cast<QMenu*>(widget)) menu->setFont(shellFonts().ui13);
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Widgets other than menus go straight to the base style.
    if (!isMenu(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Scroller and tear-off pieces keep the base style's look.
    if (element == CE_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Scroller &&
        item->menuItemType != QStyleOptionMenuItem::TearOff) {
        drawItem(*item, *painter);
        return;
    }
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, roleColor(currentTheme(), cPanel));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == PE_PanelMenu && isMenu(widget)) {
        painter->fillRect(option->rect, roleColor(currentTheme(), cPanel));
        return;
    }
    if (element == PE_FrameMenu && isMenu(widget)) {
        const QRect r = option->rect;
        painter->fillRect(r, roleColor(currentTheme(), cBorder));
        // The border colour fills the whole rectangle and the panel covers all of it except a
        // one-pixel edge; at ten pixels wide or less, only the border colour shows.
        if (r.width() > 10) painter->fillRect(r.adjusted(1, 1, -1, -1), roleColor(currentTheme(), cPanel));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Items inside a QMenu take the themed size, and the incoming size is ignored for them.
    if (type == CT_MenuItem && item && isMenu(widget)) return itemSize(*item);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (!isMenu(widget)) return QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_MenuPanelWidth:
        return kFrameWidth;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        // Zero margins let item backgrounds reach the inner edge of the panel.
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void installMenuStyle() {
    // If the style in force is already a MenuStyle, nothing is done, so a second call does not
    // wrap the proxy in another proxy.
    if (qobject_cast<MenuStyle*>(QApplication::style())) return;
    // The proxy wraps a new instance of the current style, made by its name; QApplication takes
    // ownership of the proxy.
    QApplication::setStyle(new MenuStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace vel
