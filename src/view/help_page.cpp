/*
 * Lays out the help page once, in the constructor, as a vertical list of items (headings, wrapped
 * text lines, one row per shortcut-table command, and the setup link), each with a top and height
 * in content coordinates. paint walks that list, shifts each item by the content top and the
 * scroll, and skips items outside the visible area. The link's rectangle is kept apart in content
 * coordinates, so painting, clickable and click all use the same box at any scroll. The layout
 * depends on the width given to the constructor, so a different width needs a new page.
 */
#include "view/help_page.h"

#include "load/text_table.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vel {

namespace {

constexpr int kSideMargin = 28;
constexpr int kTopPad = 8;
constexpr int kHeadingHeight = 34;
constexpr int kLineMinHeight = 24;
// kLinkGap is used twice: once before the link and once inside the link item's height. This leaves
// the same gap above the link and between the link and the next heading.
constexpr int kLinkHeight = 24;
constexpr int kLinkGap = 8;

QString text(const char* key) { return QString::fromUtf8(lookupText(key)); }

// Height the body font needs to word-wrap `s` into `width` pixels. Only the returned height is
// used.
int wrappedHeight(const QString& s, int width) {
    return QFontMetrics(dialogBodyFont())
        .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, s)
        .height();
}

} // namespace

HelpPage::HelpPage(const ShortcutTable& table, int width) : table_(table) {
    const int textWidth = width - 2 * kSideMargin;
    int y = kTopPad;
    // Each item starts at the running y, which then moves past it. Every top is therefore kTopPad
    // plus the heights of the items before it.
    auto add = [&](ItemKind kind, QString s, int row, int height) {
        items_.push_back({kind, std::move(s), row, y, height});
        y += height;
    };
    auto line = [&](const char* key) {
        const QString s = text(key);
        // A line is its wrapped height plus 5, but never under kLineMinHeight. For example, one
        // line measuring 17 px gives max(24, 22) = 24, and two lines measuring 34 px give 39.
        add(ItemKind::line, s, -1, std::max(kLineMinHeight, wrappedHeight(s, textWidth) + 5));
    };
    add(ItemKind::heading, text("helpMouse"), -1, kHeadingHeight);
    for (const char* key : {"hM1", "hM2", "hM3", "hM4", "hM5"}) line(key);
    add(ItemKind::heading, text("helpKeys"), -1, kHeadingHeight);
    // Command rows store no text, only the table row. paint reads the label and keys from table_
    // each time, so the table must outlive the page and keep these rows.
    for (int row = 0; row < table.rowCount(); ++row) add(ItemKind::command, {}, row, kShortcutRowHeight);
    const QString setup = text("helpSetup");
    y += kLinkGap;
    // The link rectangle is taken after the gap, so its top equals the link item's top. Its width
    // is only the text's advance, so hover and click respond on the words alone.
    link_ = QRect(kSideMargin, y, QFontMetrics(dialogBodyFont()).horizontalAdvance(setup), kLinkHeight);
    add(ItemKind::link, setup, -1, kLinkHeight + kLinkGap);
    add(ItemKind::heading, text("helpBasics"), -1, kHeadingHeight);
    for (const char* key : {"hB1", "hB2", "hB3", "hB4"}) line(key);
    // The page height ends with the same padding as its top.
    height_ = y + kTopPad;
}

// Converts content coordinates to client coordinates: the content area starts at kContentTop and
// moves up by `scroll`.
QRect HelpPage::setupLinkRect(int scroll) const { return link_.translated(0, dlg::kContentTop - scroll); }

void HelpPage::paint(QPainter& p, QSize client, int scroll, QPoint hover, const ThemeColours& style) {
    // The visible area leaves a 1-pixel column on each side and everything above kContentTop.
    // Painting is clipped to it.
    const QRect area(1, dlg::kContentTop, client.width() - 2, client.height() - dlg::kContentTop);
    const int textWidth = client.width() - 2 * kSideMargin;
    p.save();
    p.setClipRect(area);
    for (const Item& item : items_) {
        const int top = dlg::kContentTop + item.top - scroll;
        // Items wholly above or below the visible area are skipped.
        if (top > area.bottom() || top + item.height < area.top()) continue;
        switch (item.kind) {
        case ItemKind::heading:
            p.setFont(dialogBoldFont());
            p.setPen(style.accent);
            // The heading text sits 14 px below the item's top, in the rest of its height.
            p.drawText(QRect(kSideMargin, top + 14, textWidth, item.height - 14),
                       Qt::AlignLeft | Qt::AlignTop, item.text);
            break;
        case ItemKind::line:
            p.setFont(dialogBodyFont());
            p.setPen(style.text);
            p.drawText(QRect(kSideMargin, top + 2, textWidth, item.height), Qt::AlignLeft | Qt::TextWordWrap,
                       item.text);
            break;
        case ItemKind::command:
            paintShortcutRow(p, top, client.width(), table_.label(item.row), table_.keyText(item.row), false,
                             style);
            break;
        case ItemKind::link: {
            // The link is drawn in the same box that clickable tests, rather than at the item's
            // own rectangle.
            const QRect box = setupLinkRect(scroll);
            p.setFont(dialogBodyFont());
            p.setPen(style.accent);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, item.text);
            // The underline appears only while the pointer is over the link and inside the visible
            // area. A link scrolled under the top part therefore does not react.
            if (box.contains(hover) && area.contains(hover))
                p.drawLine(box.left(), box.bottom() - 2, box.right(), box.bottom() - 2);
            break;
        }
        }
    }
    p.restore();
}

bool HelpPage::clickable(QPoint pos, QSize client, int scroll) const {
    const QRect area(1, dlg::kContentTop, client.width() - 2, client.height() - dlg::kContentTop);
    return area.contains(pos) && setupLinkRect(scroll).contains(pos);
}

PageAction HelpPage::click(QPoint pos, QSize client, int scroll) {
    // Only a hit on the setup link asks for the shortcuts page.
    return clickable(pos, client, scroll) ? PageAction::switchToKeys : PageAction::none;
}

} // namespace vel
