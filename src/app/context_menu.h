#pragma once
// The viewport's context menu (right click without drag): tools, image operations, window presets,
// layouts, themes, the mask submenu, cine, languages and the derived series. Its items are rows of
// the command table (identifiers in `ctx`, commands.h).

#include "app/commands.h"
#include "ui/menu_items.h"

namespace vel {

Menu contextMenu(const CommandTable& table);
void showContextMenu(const Dispatcher& d, ScreenPoint at);

} // namespace vel
