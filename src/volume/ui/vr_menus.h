#pragma once
// The 3D window's twenty toolbar slots, its command identifiers and the layout of its drop-down
// menus; the window's rows give the items their texts, marks and actions.

#include "ui/command_table.h"
#include "ui/toolbar_buttons.h"

#include <vector>

namespace vel::vr {

// Toolbar slots.
inline constexpr int kViewsButton = 41106, kSaveButton = 41102, kPrintButton = 41103;
inline constexpr int kOverlayButton = 41105, kRotateButton = 41107, kPanButton = 41108;
inline constexpr int kZoomButton = 41109, kMeasureButton = 41112, kWindowButton = 41110;
inline constexpr int kPresetsButton = 41113, kSettingsButton = 41114, kSnapshotsButton = 41104;
inline constexpr int kOrbitButton = 41117, kCfdButton = 41116, kScreenButton = 41115;
inline constexpr int kToolbarId = 42001;

// Menu items.
inline constexpr int kViewFirst = 700; // + standard view 0...5
inline constexpr int kSavePng = 710;
inline constexpr int kPresetFirst = 720; // + preset 0...13
inline constexpr int kGpu = 740, kQuality = 741, kSliceOn = 742, kRegionLabel = 743;
inline constexpr int kRegionFirst = 744; // + region mode 0...2
inline constexpr int kIsoLabel = 747;
inline constexpr int kIsoFirst = 748; // + isosurface 0...2
inline constexpr int kSnapTake = 760, kSnapNext = 761, kSnapPrevious = 762, kSnapLoad = 763, kSnapSave = 764;

// The twenty slots in their order, with their icons and kinds.
const std::vector<ToolbarButton>& toolbarButtons();

// The drop-down menu of a slot, built from the window's rows; empty for buttons without one.
Menu toolbarMenu(const CommandTable& rows, int buttonId);

} // namespace vel::vr
