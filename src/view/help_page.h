#pragma once
// The Help page: mouse use, the rebindable keys in force, a link to the shortcuts page, basics.

#include "view/dialog_frame.h"
#include "view/shortcuts_page.h"

#include <QRect>
#include <QString>

#include <vector>

namespace vel {

class HelpPage final : public DialogPage {
  public:
    // Lays the page out for a client area `width` pixels wide.
    HelpPage(const ShortcutTable& table, int width);

    int contentHeight() const override { return height_; }
    void paint(QPainter& p, QSize client, int scroll, QPoint hover, const ThemeColours& style) override;
    bool clickable(QPoint pos, QSize client, int scroll) const override;
    // A click on the `helpSetup` link closes the page and asks for the shortcuts page.
    PageAction click(QPoint pos, QSize client, int scroll) override;

    // Client rectangle of the `helpSetup` link at `scroll`.
    QRect setupLinkRect(int scroll) const;

  private:
    enum class ItemKind { heading, line, command, link };
    struct Item {
        ItemKind kind;
        QString text;
        int row = -1; // command row of the table
        int top = 0, height = 0;
    };

    const ShortcutTable& table_;
    std::vector<Item> items_;
    int height_ = 0;
    QRect link_; // in content coordinates
};

} // namespace vel
