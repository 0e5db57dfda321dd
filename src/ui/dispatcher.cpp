/*
 * Runs command rows and writes the status line, cut to 159 characters.
 */
#include "ui/dispatcher.h"

#include "load/text_table.h"

#include <cstdint>
#include <cstdio>

namespace vel {

namespace {

// The status line holds at most 159 characters.
constexpr size_t kStatusLimit = 159;

} // namespace

void setStatusText(Shell& shell, std::string_view text) {
    size_t chars = 0, i = 0;
    // Counts UTF-8 characters, not bytes: each step skips continuation bytes (10xxxxxx), so a
    // multi-byte character counts once and is never split.
    while (i < text.size() && chars < kStatusLimit) {
        ++i;
        while (i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    shell.setStatus(text.substr(0, i));
}

void showPressedStatus(Shell& shell, const std::vector<ToolbarButton>& buttons, int buttonId) {
    for (const ToolbarButton& b : buttons) {
        if (b.id != buttonId) continue;
        char text[512];
        // The stPressed format receives the button's label. Output beyond 511 bytes is cut by
        // snprintf.
        std::snprintf(text, sizeof text, lookupText("stPressed"), b.label());
        setStatusText(shell, text);
        return;
    }
}

// Unknown identifiers and disabled rows run nothing. A row with no action shows the not-available
// text instead. The shell is refreshed every time, and the result is always true.
bool runCommand(const Dispatcher& d, int id) {
    if (const CommandRow* row = d.table.find(id)) {
        if (!row->available()) {
            setStatusText(d.shell, lookupText("stNotAvail"));
        } else if (row->isEnabled()) {
            row->action();
            if (row->reportsPress) showPressedStatus(d.shell, d.buttons, id);
        }
    }
    d.shell.refresh();
    return true;
}

} // namespace vel
