// The MPR window's toolbar slots and menu items.

#include "volume/ui/mpr_window.h"

#include "ui/command_rows.h"
#include "ui/export_capture.h"
#include "ui/export_image.h"
#include "volume/mask_fill.h"
#include "volume/ui/mask_commands.h"
#include "volume/ui/stl_dialog.h"
#include "volume/ui/volume_text.h"

namespace vel {
namespace {

// Indexed by int(MprTool), so the order must match the enum. addCommands maps i to MprTool(i), and
// selectTool reads its status key from here.
constexpr const char* kToolKeys[kMprToolCount] = {"tLength", "tAngle", "tEllipse", "tRect", "tProbe"};
// Parallel to mpr::kRadii: key i labels radius kRadii[i].
constexpr const char* kRadiusKeys[4] = {"segR2", "segR5", "segR10", "segR20"};

// Hounsfield bounds passed to floodFill as lo, hi.
struct FloodRange {
    float lo, hi;
};

} // namespace

// Rows are registered by identifier, and mpr::toolbarMenu later resolves its menu items through
// these same ids.
void MprWindow::addCommands() {
    addCommand(row(mpr::kExit, "exitApp", [this] { close(); }));
    addCommand(row(mpr::kPrintButton, "printLbl", [this] { printWindow(); }));
    addCommand(row(mpr::kScreenButton, "fullscreen", [this] { toggleFullScreen(); }));
    addCommand(row(mpr::kExportPng, "exportJpeg", [this] { exportPng(); }));
    addCommand(row(mpr::kCopy, "copyClip", [this] { copyToClipboard(); }));
    CommandRow stl = row(mpr::kExportStl, "stl", [this] { thresholdExport(); });
    // The STL item is disabled while the host has no source series; thresholdExport still checks
    // again on its own.
    stl.enabled = [this] { return host_.sourceSeries() != nullptr; };
    addCommand(std::move(stl));
    // A preset shows as checked when its center equals the view's window center exactly; the width
    // is not compared.
    for (int i = 0; i < kPresetCount; ++i)
        addCommand(checkedRow(
            mpr::kPresetFirst + i, kWindowPresets[i].nameKey,
            [this, i] { return kWindowPresets[i].center == state_.mprView.windowCenter; },
            [this, i] { setPreset(i); }));
    // Tool items show a check only while measuring is on, so measureOff unchecks all of them.
    for (int i = 0; i < kMprToolCount; ++i)
        addCommand(checkedRow(
            mpr::kToolFirst + i, kToolKeys[i], [this, i] { return measureOn_ && int(tool_) == i; },
            [this, i] { selectTool(MprTool(i)); }));
    addCommand(row(mpr::kMeasureOff, "mprMeasureOff", [this] { measureOff(); }));
    addMaskCommands();
}

void MprWindow::addMaskCommands() {
    // The check lambdas capture a reference into state_, which belongs to the host that outlives
    // this window.
    BrushState& brush = state_.brush;
    addCommand(checkedRow(
        mpr::kBrush, "segBrush", [&brush] { return brush.brushOn && !brush.eraserOn; },
        [this] { selectBrush(false); }));
    addCommand(checkedRow(
        mpr::kEraser, "segErase", [&brush] { return brush.brushOn && brush.eraserOn; },
        [this] { selectBrush(true); }));
    // A radius item is checked only when brushRadius equals its value exactly.
    for (int i = 0; i < 4; ++i)
        addCommand(checkedRow(
            mpr::kRadiusFirst + i, kRadiusKeys[i],
            [&brush, i] { return brush.brushRadius == mpr::kRadii[i]; },
            [this, i] { setRadius(mpr::kRadii[i]); }));
    addCommand(row(mpr::kFillSoft, "segFillSoft", [this] { flood(kFloodSoft); }));
    addCommand(row(mpr::kFillBone, "segFillBone", [this] { flood(kFloodBone); }));
    addCommand(row(mpr::kFillWindow, "segFillWin", [this] { flood(kFloodWindow); }));
    addCommand(row(mpr::kClear, "segClear", [this] { clearMask(); }));
    CommandRow undo = row(mpr::kUndo, "maskUndo", [this] { undoMaskEdit(); });
    // Undo is enabled only while the history holds a step.
    undo.enabled = [this] { return state_.maskHistory.canUndo(); };
    addCommand(std::move(undo));
    addCommand(row(mpr::kRegionStl, "segStlExp", [this] { exportRegionStl(this, state_, prompts_); }));
    addCommand(row(mpr::kLoadNifti, "mprNiftiLoad", [this] { loadNifti(); }));
    // The status changes only on a successful save; a cancel or a failure leaves it as it was.
    addCommand(row(mpr::kSaveNifti, "mprNiftiSave", [this] {
        if (saveMaskDialog(this, state_, prompts_)) setStatus(textOf("mprNiftiSaved"));
    }));
}

Menu MprWindow::toolbarMenu(int buttonId) const { return mpr::toolbarMenu(commands(), buttonId); }

void MprWindow::selectBrush(bool eraser) {
    if (eraser) {
        setEraserOn(state_.brush, true);
        setStatus(textOf("segErase"));
    } else {
        // setBrushOn is followed by clearing eraserOn, so choosing the brush always paints rather
        // than erases.
        setBrushOn(state_.brush, true);
        state_.brush.eraserOn = false;
        setStatus(textOf("segBrush"));
    }
}

void MprWindow::clearMask() {
    // An undo step is recorded only when the mask had voxels, so clearing an empty mask adds no
    // step, though it still clears and repaints.
    if (state_.mask.count != 0) state_.maskHistory.record(state_.mask);
    vel::clearMask(state_.mask);
    setStatus(textOf("regionCleared"));
    afterMaskChange();
}

void MprWindow::undoMaskEdit() {
    // A failed undo only sets the status, with no repaint and no host notification.
    if (!state_.maskHistory.undo(state_.mask)) return setStatus(textOf("maskNoUndo"));
    setStatus(textOf("maskUndone"));
    afterMaskChange();
}

void MprWindow::loadNifti() {
    if (loadMaskDialog(this, state_, prompts_)) setStatus(textOf("mprNiftiLoaded"));
    // The repaint and host notification run whether or not the dialog loaded anything.
    afterMaskChange();
}

// index must lie in [0, kPresetCount).
void MprWindow::setPreset(int index) {
    state_.mprView.windowCenter = kWindowPresets[index].center;
    state_.mprView.windowWidth = kWindowPresets[index].width;
    setStatus(textOf(kWindowPresets[index].nameKey));
    update();
}

void MprWindow::selectTool(MprTool tool) {
    tool_ = tool;
    drag_ = {};
    measureOn_ = true;
    setSlotPressed(mpr::kMeasureButton, true);
    setStatus(textOf(kToolKeys[int(tool)]));
}

void MprWindow::measureOff() {
    measureOn_ = false;
    drag_ = {};
    setSlotPressed(mpr::kMeasureButton, false);
    setStatus(textOf("mprMeasureOff"));
    update();
}

void MprWindow::flood(int mode) {
    const MprView& v = state_.mprView;
    // Soft tissue is 20..90 HU and bone is 300..3071. The window mode uses center ± width / 2, for
    // example center 40 and width 400 give -160..240.
    const FloodRange range = mode == kFloodSoft   ? FloodRange{20, 90}
                             : mode == kFloodBone ? FloodRange{300, 3071}
                                                  : FloodRange{v.windowCenter - v.windowWidth / 2,
                                                               v.windowCenter + v.windowWidth / 2};
    // The mode is stored before the bound check, so the F key repeats this choice even when this
    // fill does not run.
    lastFlood_ = mode;
    // With no mask bound to the volume, the fill quietly does nothing.
    if (!maskIsBound(state_.mask, state_.volume)) return;
    // The history is recorded before filling, so undo restores the mask as it was before the fill.
    state_.maskHistory.record(state_.mask);
    const int64_t added =
        floodFill(state_.mask, state_.volume, v.cursor[0], v.cursor[1], v.cursor[2], range.lo, range.hi);
    // kFloodLeaked selects the leak message; otherwise the status shows the mask's total voxel
    // count, not the number added.
    setStatus(added == kFloodLeaked
                  ? textOf("mprFloodLeak")
                  : formatText("maskVoxels", static_cast<unsigned long long>(state_.mask.count)));
    afterMaskChange();
}

void MprWindow::setRadius(int radius) {
    // The status reads the radius back from the state, so it shows whatever value setBrushRadius
    // kept.
    setBrushRadius(state_.brush, radius);
    setStatus(formatText("mprRadiusVox", state_.brush.brushRadius));
    // Only the panes are repainted, which is enough for the brush outline.
    update(paneArea());
}

void MprWindow::toggleBrush() {
    const bool on = !state_.brush.brushOn;
    setBrushOn(state_.brush, on);
    // Turning the brush on resets it to painting; turning it off leaves eraserOn as it was.
    if (on) state_.brush.eraserOn = false;
    setStatus(textOf(on ? "segBrush" : "brushOff"));
    update(paneArea());
}

void MprWindow::toggleEraser() {
    setEraserOn(state_.brush, !state_.brush.eraserOn);
    // When the eraser goes off the status reports the brush, since painting resumes.
    setStatus(textOf(state_.brush.eraserOn ? "segErase" : "segBrush"));
}

// Full repaint first, then the host is told so its other views follow the mask.
void MprWindow::afterMaskChange() {
    update();
    host_.maskChanged();
}

void MprWindow::exportPng() {
    // The image is captured before the save prompt, so the file shows the window as it was when
    // the command ran.
    const QImage image = windowImage();
    const auto path = prompts_.savePath(
        this, {QStringLiteral("PNG (*.png)"), QStringLiteral("png"), QStringLiteral("VELDOR-MPR.png")});
    // A cancelled prompt returns with no status change.
    if (!path) return;
    std::string error;
    if (!writeImageFile(image, *path, ExportFormat::png, error)) {
        setStatus(saveFailureText(*path, error));
        return;
    }
    setStatus(textOf("exportJpeg"));
}

void MprWindow::copyToClipboard() {
    setStatus(copyImageToClipboard(windowImage()) ? textOf("copyClip") : clipboardFailureText());
}

void MprWindow::printWindow() {
    bool cancelled = false;
    // Failure is reported only when the user did not cancel; a cancel leaves the status unchanged.
    if (prompts_.print(this, windowImage(), QStringLiteral("VELDOR MPR"), cancelled))
        setStatus(textOf("printLbl"));
    else if (!cancelled)
        setStatus(printFailureText());
}

void MprWindow::thresholdExport() {
    const Series* series = host_.sourceSeries();
    // With no source series the status says so and no dialog opens.
    if (!series) {
        setStatus(textOf("mprNoSource"));
        return;
    }
    openStlDialog(this, *series, colours_, prompts_);
}

} // namespace vel
