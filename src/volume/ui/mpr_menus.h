#pragma once
// The MPR window's toolbar slots, its command identifiers and the layout of its drop-down menus;
// the window's rows give the items their texts, marks and actions.

#include "ui/command_table.h"
#include "ui/toolbar_buttons.h"

#include <vector>

namespace vel::mpr {

// Toolbar slots.
inline constexpr int kMenuButton = 41001, kExportButton = 41005, kPrintButton = 41006;
inline constexpr int kWindowButton = 41011, kMeasureButton = 41014, kSegmentButton = 42300;
inline constexpr int kScreenButton = 41022;
inline constexpr int kToolbarId = 42100;

// Menu items.
inline constexpr int kExit = 400, kExportPng = 300, kCopy = 301, kExportStl = 302;
inline constexpr int kPresetFirst = 220; // + preset 0–5
inline constexpr int kToolFirst = 320;   // + tool 0–4
inline constexpr int kMeasureOff = 325;
inline constexpr int kBrush = 500, kEraser = 501, kRadiusFirst = 502; // + 0–3: radius 2, 5, 10, 20
inline constexpr int kFillSoft = 510, kFillBone = 511, kFillWindow = 512, kClear = 513, kUndo = 514;
inline constexpr int kRegionStl = 520, kLoadNifti = 521, kSaveNifti = 522;

inline constexpr int kRadii[4] = {2, 5, 10, 20};

// The eight slots in their order, with their icons and kinds.
const std::vector<ToolbarButton>& toolbarButtons();

// The drop-down menu of a slot, built from the window's rows; empty for the buttons without one.
Menu toolbarMenu(const CommandTable& rows, int buttonId);

} // namespace vel::mpr
