#pragma once
// The 3D window's twenty toolbar slots and the items of its drop-down menus, as data: the window
// shows them as pop-ups, tests read and run them without one.

#include "ui/toolbar_buttons.h"

#include <QString>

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

struct MenuEntry {
    int id = 0;
    QString text;
    bool checked = false;
    bool enabled = true;
    bool separatorBefore = false;
    std::vector<MenuEntry> submenu;
};

// What the drop-downs mark.
struct MenuState {
    int view = 0;
    int preset = 3;
    bool gpu = true;
    bool sliceOn = false;
    int regionMode = 0;
    int isoIndex = 0;
    bool snapshots = false;
};

// The items of a drop-down slot; empty for buttons without one.
std::vector<MenuEntry> menuEntries(int buttonId, const MenuState& state);

} // namespace vel::vr
