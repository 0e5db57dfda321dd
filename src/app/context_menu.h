#pragma once
// The viewport's context menu (right click without drag): tools, image operations, window presets,
// layouts, themes, the mask submenu, cine, languages and the derived series.

#include "app/command_host.h"

namespace vel {

// Item identifiers of this menu; they are local to it.
namespace ctx {
inline constexpr int kToolFirst = 100;   // + tool
inline constexpr int kImageFirst = 200;  // + 0 fit, 1 invert, 2 rotate left, 3 rotate right, 4/5 flips
inline constexpr int kPresetFirst = 220; // + preset 0–5
inline constexpr int kLayoutFirst = 240; // + layout 0–3
inline constexpr int kCine = 250;
inline constexpr int kDsa = 260, kFusion = 261, kTic = 262;
inline constexpr int kMaskLoad = 286, kMaskSave = 287, kMaskOverlay = 288, kMaskPaint = 289;
inline constexpr int kMaskOrder = 290, kMaskFill = 292, kMaskErase = 293, kMaskBinary = 295;
inline constexpr int kMaskSmart = 296, kMaskRadiusFirst = 298; // + 0–3 for radius 2, 5, 10, 20
} // namespace ctx

Menu contextMenu(CommandHost& host);
// Runs one item of the menu, the three derived items (which the menu lists under `derived`) included.
void runContextItem(CommandHost& host, int item);
void showContextMenu(CommandHost& host, ScreenPoint at);

} // namespace vel
