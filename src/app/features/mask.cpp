// The segmentation mask in the main window: the context menu's mask submenu (edit mode, eraser,
// brush radius, flood, NIfTI load and save, contour and black-and-white views) and the B key, on the
// volume and mask the MPR and 3D windows share. Edit mode's input in the panes is mask_panes.*; the
// views are drawn by view/mask_overlay.*.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "app/features/mask_panes.h"
#include "app/features/volume_windows.h"
#include "load/text_table.h"
#include "ui/command_rows.h"
#include "view/mask_overlay.h"
#include "view/viewport.h"

#include <cstdio>
#include <memory>

namespace vel {

namespace {

// The panes draw the shared mask while the window lives.
struct MaskPanes {
    const VolumeState* shown = nullptr;
    std::unique_ptr<MaskPaneInput> input;
    ~MaskPanes() {
        if (paneMaskSource() == shown) setPaneMaskSource(nullptr);
    }
};

// A command on the mask, then the panes and the MPR window show what it changed.
std::function<void()> maskAction(FeatureWindow& w, VolumeWindows& vw,
                                 std::function<void(MaskCommandContext&)> act) {
    return [&w, &vw, act = std::move(act)] {
        MaskCommandContext mc = maskCommandContext(w, vw);
        act(mc);
        vw.maskChanged();
    };
}

CommandRow radiusRow(FeatureWindow& w, VolumeWindows& vw, int item) {
    const int radius = kMaskRadii[item];
    CommandRow r = checkedRow(
        ctx::kMaskRadiusFirst + item, {},
        [&vw, item] { return maskRadiusChecked(vw.volumeState().brush, item); },
        maskAction(w, vw, [radius](MaskCommandContext& mc) { setMaskBrushRadius(mc, radius); }));
    r.text = [radius] {
        char text[160];
        std::snprintf(text, sizeof text, "%s: %d", lookupText("maskRadius"), radius);
        return std::string(text);
    };
    return r;
}

void addMaskRows(CommandTable& t, FeatureWindow& w, VolumeWindows& vw) {
    MaskEditState& edit = vw.volumeState().edit;
    t.add(checkedRow(
        ctx::kMaskPaint, "maskPaint", [&edit] { return edit.editMode; },
        maskAction(w, vw, [&edit](MaskCommandContext& mc) {
            toggleMaskEditMode(mc);
            if (!edit.editMode) edit.mouseX = edit.mouseY = -1;
        })));
    t.add(checkedRow(
        ctx::kMaskErase, "maskErase", [&vw] { return vw.volumeState().brush.eraserOn; },
        maskAction(w, vw, toggleMaskEraser)));
    for (int i = 0; i < 4; ++i) t.add(radiusRow(w, vw, i));
    t.add(checkedRow(
        ctx::kMaskFill, "maskFill", [&edit] { return edit.floodArmed; }, maskAction(w, vw, armMaskFill)));
    t.add(row(ctx::kMaskClear, "segClear", maskAction(w, vw, clearMaskFromMenu)));
    CommandRow undo = row(ctx::kMaskUndo, "maskUndo", maskAction(w, vw, undoMaskEditFromMenu));
    undo.enabled = [&vw] { return vw.volumeState().maskHistory.canUndo(); };
    t.add(std::move(undo));
    t.add(row(ctx::kMaskLoad, "maskLoad", maskAction(w, vw, loadMaskFromMenu)));
    t.add(row(ctx::kMaskSave, "maskSave", maskAction(w, vw, saveMaskFromMenu)));
    t.add(checkedRow(
        ctx::kMaskOverlay, "maskOverlay", [&edit] { return edit.showContour; },
        maskAction(w, vw, [&edit](MaskCommandContext&) { edit.showContour = !edit.showContour; })));
    t.add(checkedRow(
        ctx::kMaskBinary, "maskBinary", [&edit] { return edit.showBinary; },
        maskAction(w, vw, [&edit](MaskCommandContext&) { edit.showBinary = !edit.showBinary; })));
    t.add(row(keycmd::kMaskEditing, {}, maskAction(w, vw, [&edit](MaskCommandContext& mc) {
                  maskEditKey(mc);
                  if (!edit.editMode) edit.mouseX = edit.mouseY = -1;
              })));
}

} // namespace

void registerMaskFeature(FeatureContext& ctx) {
    FeatureWindow& w = ctx.window;
    VolumeWindows& vw = volumeWindows(ctx);
    addMaskRows(ctx.commands, w, vw);
    MaskPanes& panes = ctx.featureState<MaskPanes>();
    panes.shown = &vw.volumeState();
    setPaneMaskSource(panes.shown);
    panes.input = std::make_unique<MaskPaneInput>(w, vw);
    w.viewport().widget()->installEventFilter(panes.input.get());
}

} // namespace vel
