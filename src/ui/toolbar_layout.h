#pragma once
// Where the toolbar's buttons and separators go for a theme and a width.

#include "ui/theme.h"
#include "ui/toolbar_buttons.h"

#include <QRect>

#include <functional>
#include <vector>

namespace vel {

struct ToolbarLayout {
    bool labelled = false; // labels under the icons; false for icon-only and compact layouts
    bool compact = false;  // a labelled theme fell back to icons only for lack of width
    int height = 0;
    std::vector<QRect> rects;  // per entry; a separator's rect is the 9-pixel step it takes
    std::vector<bool> visible; // per entry
};

// Height of the toolbar: labelled (icon size + 27 + 8) + 1, else (icon button size + 8) + 1.
int toolbarHeight(const Theme& theme, bool labelledLayout);

// Lays the entries out in a toolbar `width` pixels wide. `labelWidth` measures a label (UTF-8)
// in the 11-pixel interface font.
ToolbarLayout layoutToolbar(const std::vector<ToolbarButton>& entries, const Theme& theme, int width,
                            const std::function<int(const char*)>& labelWidth);

} // namespace vel
