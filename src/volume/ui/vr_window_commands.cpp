// The 3D window's commands: one row for each toolbar slot and menu item.

#include "volume/ui/vr_window.h"

#include "ui/command_rows.h"
#include "volume/transfer_function.h"
#include "volume/ui/volume_text.h"

#include <string>
#include <tuple>
#include <utility>

namespace vel {
namespace {

// A menu item that only shows a state: dimmed, never run.
CommandRow stateRow(int id, std::string textKey, std::function<bool()> checked) {
    CommandRow r = unavailableRow(id, std::move(textKey));
    r.checked = std::move(checked);
    return r;
}

} // namespace

// Any enable test the row already carries is kept and ANDed with ready_, so a row with its own
// test is enabled only when both hold, and a row with no test follows ready_ alone.
void VrWindow::addVrCommand(CommandRow r) {
    // Nothing runs before the volume is built.
    r.enabled = [this, extra = std::move(r.enabled)] { return ready_ && (!extra || extra()); };
    addCommand(std::move(r));
}

void VrWindow::addCommands() {
    addToolbarCommands();
    addViewCommands();
    addSettingsCommands();
    // The next, previous and save rows share this test; each needs at least one snapshot path to
    // act on.
    const auto haveSnapshots = [this] { return !snapshots_.paths.empty(); };
    addVrCommand(row(vr::kSnapTake, "vrSnapTake", [this] { takeSnapshot(); }));
    // Each tuple binds an id, a text key and a member function pointer, so the three snapshot rows
    // differ only in which member they call through this->*run.
    for (auto [id, key, run] : {std::tuple{vr::kSnapNext, "vrSnapNext", &VrWindow::showNextSnapshot},
                                {vr::kSnapPrevious, "vrSnapPrev", &VrWindow::showPreviousSnapshot},
                                {vr::kSnapSave, "vrSnapSave", &VrWindow::saveSnapshotCopy}}) {
        CommandRow r = row(id, key, [this, run] { (this->*run)(); });
        // The enable test is set before addVrCommand so that it gets combined with ready_ rather
        // than replaced by it.
        r.enabled = haveSnapshots;
        addVrCommand(std::move(r));
    }
    // Loading has no snapshot test, because it is the way a snapshot list can start from empty.
    addVrCommand(row(vr::kSnapLoad, "vrSnapLoad", [this] { loadSnapshot(); }));
}

void VrWindow::addToolbarCommands() {
    // The toolbar button and the menu item share one action and one text key; only their ids
    // differ.
    addVrCommand(row(vr::kSaveButton, "vrSavePng", [this] { savePng(); }));
    addVrCommand(row(vr::kSavePng, "vrSavePng", [this] { savePng(); }));
    addVrCommand(row(vr::kPrintButton, "printLbl", [this] { printView(); }));
    // syncToolbar updates the button's mark and update repaints, since the overlays are only drawn
    // by paintEvent.
    addVrCommand(row(vr::kOverlayButton, "overlays", [this] {
        overlays_ = !overlays_;
        syncToolbar();
        update();
    }));
    // The four mouse-mode buttons get an empty text key and differ only in the mode they pass to
    // setMouseMode.
    for (auto [id, mode] : {std::pair{vr::kRotateButton, MouseMode::rotate},
                            {vr::kPanButton, MouseMode::pan},
                            {vr::kZoomButton, MouseMode::zoom},
                            {vr::kMeasureButton, MouseMode::measure}})
        addVrCommand(row(id, "", [this, mode] { setMouseMode(mode); }));
    addVrCommand(row(vr::kSnapshotsButton, "vrSnapTake", [this] { takeSnapshot(); }));
    addVrCommand(row(vr::kOrbitButton, "", [this] { toggleAutoRotation(); }));
    addVrCommand(row(vr::kCfdButton, "", [this] {
        // When a cfdCommand callback is installed it takes over entirely; the message is shown
        // only when none is set.
        if (cfdCommand) return cfdCommand(*this);
        prompts_.message(this, WindowPrompts::Icon::information, kVrTitle, textOf("cfdNotAvail"));
    }));
    addVrCommand(row(vr::kScreenButton, "fullscreen", [this] { toggleFullScreen(); }));
}

void VrWindow::addViewCommands() {
    // View v gets id kViewFirst + v and key "vrView" + v; for example v = 2 gives "vrView2",
    // checked while camera_.view is 2.
    for (int v = 0; v < kStandardViewCount; ++v)
        addVrCommand(checkedRow(
            vr::kViewFirst + v, "vrView" + std::to_string(v), [this, v] { return camera_.view == v; },
            [this, v] {
                selectStandardView(camera_, v);
                // moved restarts the rest timing and repaints, so the new view is first drawn
                // reduced, then refined.
                moved();
            }));
    for (int i = 0; i < kRenderPresetCount; ++i) {
        CommandRow r = checkedRow(
            vr::kPresetFirst + i, "", [this, i] { return settings_.render.preset == i; },
            [this, i] { selectPresetIndex(i); });
        // Preset rows have no text key; their label comes from presetName each time the text is
        // asked for.
        r.text = [i] { return std::string(presetName(i)); };
        addVrCommand(std::move(r));
    }
}

void VrWindow::addSettingsCommands() {
    CommandRow gpu = stateRow(vr::kGpu, "", [this] { return usesGl(); });
    gpu.text = [] { return std::string("GPU"); };
    // Added with addCommand, not addVrCommand, so this state row is not tied to ready_.
    addCommand(std::move(gpu));
    addVrCommand(row(vr::kQuality, "vrQuality", [this] { openSettingsWindow(); }));
    addVrCommand(checkedRow(
        vr::kSliceOn, "vrSliceOn", [this] { return settings_.sliceOn; }, [this] { toggleSlice(); }));
    // The label row is checked whenever any region mode other than 0 is active.
    addCommand(stateRow(vr::kRegionLabel, "vrRegionLbl", [this] { return settings_.regionMode != 0; }));
    for (int m = 0; m < kRegionModes; ++m)
        addVrCommand(checkedRow(
            vr::kRegionFirst + m, "vrRegion" + std::to_string(m),
            [this, m] { return settings_.regionMode == m; }, [this, m] { setRegionMode(m); }));
    // The iso label always shows as checked.
    addCommand(stateRow(vr::kIsoLabel, "vrIsoValue", [] { return true; }));
    for (int i = 0; i < 3; ++i)
        addVrCommand(checkedRow(
            vr::kIsoFirst + i, "vrIso" + std::to_string(i), [this, i] { return settings_.isoIndex == i; },
            [this, i] {
                settings_.isoIndex = i;
                moved();
            }));
}

void VrWindow::toolbarCommand(int id, QPoint menuAt) {
    // A click before the volume is built only puts the tool marks back.
    if (!ready_) return syncToolbar();
    ToolWindow::toolbarCommand(id, menuAt);
}

void VrWindow::toolbarArrow(int id, QPoint menuAt) {
    // Unlike toolbarCommand, an arrow click before the volume is built is dropped without
    // resyncing the marks.
    if (ready_) ToolWindow::toolbarArrow(id, menuAt);
}

// The menu is built from the rows registered above, so a button's menu follows their enable and
// checked tests.
Menu VrWindow::toolbarMenu(int buttonId) const { return vr::toolbarMenu(commands(), buttonId); }

} // namespace vel
