#pragma once
// The MPR window's toolbar slots and the items of its drop-down menus, as data: the window shows
// them as themed pop-ups, tests read and run them without a pop-up.

#include "ui/toolbar_buttons.h"
#include "volume/mask.h"
#include "volume/mpr_measure.h"

#include <QString>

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
inline constexpr int kFillSoft = 510, kFillBone = 511, kFillWindow = 512, kClear = 513;
inline constexpr int kRegionStl = 520, kLoadNifti = 521, kSaveNifti = 522;

inline constexpr int kRadii[4] = {2, 5, 10, 20};

// The eight slots in their order, with their icons and kinds.
const std::vector<ToolbarButton>& toolbarButtons();

struct MenuEntry {
    int id = 0;
    QString text;
    bool checked = false;
    bool enabled = true;
    bool separatorBefore = false;
};

// What the drop-downs mark.
struct MenuState {
    float windowCenter = 0;
    bool measureOn = false;
    MprTool tool = MprTool::length;
    BrushState brush;
    bool thresholdExport = false; // the volume's series is still loaded
};

// The items of a drop-down slot; empty for the buttons without one.
std::vector<MenuEntry> menuEntries(int buttonId, const MenuState& state);

} // namespace vel::mpr
