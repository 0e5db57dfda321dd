#include "ui/toolbar_layout.h"

#include <algorithm>

namespace vel {
namespace {

constexpr int kMargin = 8;      // left and right edge to the first and last button
constexpr int kGap = 2;         // between buttons
constexpr int kTop = 4;         // toolbar top to the buttons
constexpr int kSeparator = 9;   // the step a separator takes
constexpr int kArrowExtra = 12; // icon-only buttons with a drop-down arrow are this much wider
constexpr int kMinLabelled = 54;

int buttonWidth(const ToolbarButton& b, const Theme& theme, bool labelled,
                const std::function<int(const char*)>& labelWidth) {
    if (labelled) return std::max(labelWidth(b.label()) + 10, kMinLabelled);
    return theme.iconButton + (b.arrow ? kArrowExtra : 0);
}

// Lays out in one mode; `overflow` tells whether a left-hand button did not fit.
ToolbarLayout layoutIn(const std::vector<ToolbarButton>& entries, const Theme& theme, int width,
                       bool labelled, const std::function<int(const char*)>& labelWidth, bool& overflow) {
    ToolbarLayout out;
    out.labelled = labelled;
    out.height = toolbarHeight(theme, labelled);
    const int buttonHeight = out.height - 2 * kTop - 1;
    out.rects.assign(entries.size(), QRect());
    out.visible.assign(entries.size(), false);

    // Right-aligned buttons first; `limit` is then the rightmost edge left for the others.
    int limit = width - kMargin;
    for (size_t i = entries.size(); i-- > 0;) {
        if (!entries[i].rightAligned) continue;
        const int w = buttonWidth(entries[i], theme, labelled, labelWidth);
        out.rects[i] = QRect(limit - w, kTop, w, buttonHeight);
        out.visible[i] = true;
        limit -= w + kGap;
    }

    overflow = false;
    int x = kMargin;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ToolbarButton& e = entries[i];
        if (e.rightAligned) continue;
        const int w = e.isSeparator() ? kSeparator : buttonWidth(e, theme, labelled, labelWidth);
        out.rects[i] = QRect(x, kTop, w, buttonHeight);
        out.visible[i] = x + w <= limit;
        overflow |= !e.isSeparator() && !out.visible[i];
        x += e.isSeparator() ? kSeparator : w + kGap;
    }
    // A separator is shown only between two shown buttons.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isSeparator()) continue;
        const bool next = i + 1 < entries.size() && !entries[i + 1].rightAligned && out.visible[i + 1];
        out.visible[i] = out.visible[i] && next;
    }
    return out;
}

} // namespace

int toolbarHeight(const Theme& theme, bool labelledLayout) {
    return labelledLayout ? theme.iconWithLabels + 27 + 8 + 1 : theme.iconButton + 8 + 1;
}

ToolbarLayout layoutToolbar(const std::vector<ToolbarButton>& entries, const Theme& theme, int width,
                            const std::function<int(const char*)>& labelWidth) {
    bool overflow = false;
    if (theme.labelled) {
        ToolbarLayout labelled = layoutIn(entries, theme, width, true, labelWidth, overflow);
        if (!overflow) return labelled;
    }
    ToolbarLayout icons = layoutIn(entries, theme, width, false, labelWidth, overflow);
    icons.compact = theme.labelled;
    return icons;
}

} // namespace vel
