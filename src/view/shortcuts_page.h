#pragma once
// The Keyboard shortcuts page: one row per rebindable command with its key chip; a click on a row
// waits for the next key, which becomes the command's binding; a button restores the defaults.

#include "view/dialog_frame.h"

#include <QRect>
#include <QString>

namespace vel {

// The rebindable commands as the page sees them; the shell implements it over its key bindings.
class ShortcutTable {
  public:
    virtual ~ShortcutTable() = default;
    virtual int rowCount() const = 0;
    virtual QString label(int row) const = 0;
    // Name of the key in force for the row ("W", "Ctrl+S", "↓").
    virtual QString keyText(int row) const = 0;
    // Binds the row to the event's key with the event's Ctrl state; takes effect at once.
    virtual void bind(int row, const QKeyEvent& key) = 0;
    // Back to the defaults for every row.
    virtual void reset() = 0;
};

inline constexpr int kShortcutRowHeight = 28;
// The scrolled area of the shortcuts page ends this far above the client's bottom edge.
inline constexpr int kShortcutsBottomReserve = 52;

// One command row with its top at `top`: label at x = 28, key chip right-aligned 28 pixels in from
// `width`, outlined in the accent colour while the row waits for a key (the chip then shows "…").
void paintShortcutRow(QPainter& p, int top, int width, const QString& label, const QString& key, bool waiting,
                      const ThemeColours& style);

class ShortcutsPage final : public DialogPage {
  public:
    explicit ShortcutsPage(ShortcutTable& table) : table_(table) {}

    int contentHeight() const override;
    int bottomReserve() const override { return kShortcutsBottomReserve; }
    void paint(QPainter& p, QSize client, int scroll, QPoint hover, const ThemeColours& style) override;
    bool clickable(QPoint pos, QSize client, int scroll) const override;
    PageAction click(QPoint pos, QSize client, int scroll) override;
    bool key(const QKeyEvent& e) override;

    // The row waiting for a key, −1 when none.
    int pendingRow() const { return pending_; }
    // Client rectangles of a row (as laid out at `scroll`) and of the reset button.
    static QRect rowRect(int row, QSize client, int scroll);
    static QRect resetRect(QSize client);

  private:
    int rowAt(QPoint pos, QSize client, int scroll) const;

    ShortcutTable& table_;
    int pending_ = -1;
};

} // namespace vel
