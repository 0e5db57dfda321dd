/*
 * Lays out, paints and hit-tests the shortcuts page over a ShortcutTable. Rows sit in a band that
 * scrolls between dlg::kContentTop and the bottom reserve, and the reset button stays fixed in
 * that reserve. A row click stores the row in pending_. The next key that is not a modifier binds
 * that row through the table, Escape only ends the wait, and reset clears both the bindings and
 * the wait.
 */
#include "view/shortcuts_page.h"

#include "load/text_table.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace vel {

namespace {

constexpr int kSideMargin = 28;
constexpr int kTopPad = 8;
constexpr int kChipMinWidth = 44;
constexpr int kChipRadius = 10;
constexpr QSize kResetSize{120, 32};
constexpr int kResetBottom = 12;

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

// The part of the client area the rows scroll in.
QRect rowArea(QSize client) {
    // The band is inset one pixel on each side and stops kShortcutsBottomReserve above the bottom.
    // For example, a 400×500 client gives x 1, width 398 and a bottom 52 pixels up, so rows never
    // paint over the reset button.
    return {1, dlg::kContentTop, client.width() - 2,
            client.height() - dlg::kContentTop - kShortcutsBottomReserve};
}

} // namespace

void paintShortcutRow(QPainter& p, int top, int width, const QString& label, const QString& key, bool waiting,
                      const ThemeColours& style) {
    const QFont body = dialogBodyFont();
    p.setFont(body);
    p.setPen(style.text);
    p.drawText(QRect(kSideMargin, top + 5, width - 2 * kSideMargin, kShortcutRowHeight - 5),
               Qt::AlignLeft | Qt::AlignTop, label);

    const QString shown = waiting ? QStringLiteral("…") : key;
    const QFont mono = dialogMonoFont();
    // The chip fits the key name plus 10 pixels on each side, but it is never narrower than 44.
    // Any name narrower than 24 pixels therefore gets the same chip.
    const int chipWidth = std::max(QFontMetrics(mono).horizontalAdvance(shown) + 20, kChipMinWidth);
    const QRectF chip(width - kSideMargin - chipWidth, top + 3, chipWidth, 22);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(style.face);
    p.setPen(QPen(waiting ? style.accent : style.border, 1));
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so antialiasing keeps it
    // sharp.
    p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
    p.restore();
    p.setFont(mono);
    p.setPen(style.text);
    p.drawText(chip, Qt::AlignCenter, shown);
}

// Rows get 8 pixels of padding above and below. For example, 10 rows give 16 + 280 = 296 pixels.
int ShortcutsPage::contentHeight() const { return 2 * kTopPad + table_.rowCount() * kShortcutRowHeight; }

QRect ShortcutsPage::rowRect(int row, QSize client, int scroll) {
    return {1, dlg::kContentTop + kTopPad + row * kShortcutRowHeight - scroll, client.width() - 2,
            kShortcutRowHeight};
}

QRect ShortcutsPage::resetRect(QSize client) {
    return {QPoint(kSideMargin, client.height() - kResetBottom - kResetSize.height()), kResetSize};
}

int ShortcutsPage::rowAt(QPoint pos, QSize client, int scroll) const {
    // Rows scrolled under the reserve or above the content top are still laid out but must not
    // take clicks, so the band is checked first.
    if (!rowArea(client).contains(pos)) return -1;
    for (int row = 0; row < table_.rowCount(); ++row)
        if (rowRect(row, client, scroll).contains(pos)) return row;
    return -1;
}

void ShortcutsPage::paint(QPainter& p, QSize client, int scroll, QPoint hover, const ThemeColours& style) {
    const QRect area = rowArea(client);
    p.save();
    p.setClipRect(area);
    for (int row = 0; row < table_.rowCount(); ++row) {
        const QRect r = rowRect(row, client, scroll);
        // Rows wholly outside the band are skipped, and the clip cuts off the ones partly inside
        // it.
        if (r.intersects(area))
            paintShortcutRow(p, r.top(), client.width(), table_.label(row), table_.keyText(row),
                             row == pending_, style);
    }
    p.restore();

    const QRect reset = resetRect(client);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(reset.contains(hover) ? style.activeCard : style.face);
    p.setPen(QPen(style.border, 1));
    p.drawRoundedRect(QRectF(reset).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.restore();
    p.setFont(dialogBodyFont());
    p.setPen(style.text);
    p.drawText(reset, Qt::AlignCenter, QString::fromUtf8(lookupText("kReset")));
}

bool ShortcutsPage::clickable(QPoint pos, QSize client, int scroll) const {
    return resetRect(client).contains(pos) || rowAt(pos, client, scroll) >= 0;
}

PageAction ShortcutsPage::click(QPoint pos, QSize client, int scroll) {
    if (resetRect(client).contains(pos)) {
        table_.reset();
        // Any wait is dropped so that a key pressed after reset does not rebind a row.
        pending_ = -1;
        return PageAction::none;
    }
    // A click on another row moves the wait to that row; clicks anywhere else leave the wait as it
    // is.
    if (const int row = rowAt(pos, client, scroll); row >= 0) pending_ = row;
    return PageAction::none;
}

bool ShortcutsPage::key(const QKeyEvent& e) {
    // Returning false lets the caller handle the key when no row is waiting.
    if (pending_ < 0) return false;
    // Ctrl, Shift or Alt alone do not end the wait: Ctrl pressed first is part of a Ctrl+key binding.
    if (isModifierKey(e.key())) return true;
    // Escape ends the wait and keeps the old binding.
    if (e.key() != Qt::Key_Escape) table_.bind(pending_, e);
    pending_ = -1;
    return true;
}

} // namespace vel
