/*
 * Carries out the mask-editing commands of a MaskCommandContext: entering and leaving edit mode,
 * eraser and brush radius, arming a flood fill, clearing, undo, and NIfTI load and save. Each
 * command reports through the optional status callback. ensureMaskVolume builds the volume for the
 * active series before any command that needs one. editMaskAt handles each click: it maps a pane
 * point to a voxel, then either paints a sphere or, when a fill is armed, runs one flood fill
 * within the pane's window.
 */
#include "volume/ui/mask_editing.h"

#include "volume/mask_fill.h"
#include "volume/pane_voxel.h"
#include "volume/ui/mask_commands.h"
#include "volume/ui/volume_host.h"
#include "volume/ui/volume_text.h"
#include "volume/volume_build.h"

namespace vel {
namespace {

// The status callback is optional; without it, messages are dropped.
void say(MaskCommandContext& ctx, const QString& s) {
    if (ctx.status) ctx.status(s);
}

const Series* activeSeries(const MaskCommandContext& ctx) {
    if (ctx.activeSeries < 0 || size_t(ctx.activeSeries) >= ctx.series.size()) return nullptr;
    return &ctx.series[size_t(ctx.activeSeries)];
}

// The acquired series behind a pane's series: itself, or a reformat's source.
const Series* acquiredOf(const SeriesList& list, size_t index) {
    if (index >= list.size()) return nullptr;
    const Series& s = list[index];
    // A reformat is resolved through its source id; a source that is no longer in the list yields
    // null.
    if (!s.reformatted) return &s;
    const int32_t source = seriesIndexOf(list, s.sourceId);
    return source < 0 ? nullptr : &list[size_t(source)];
}

} // namespace

bool ensureMaskVolume(MaskCommandContext& ctx) {
    if (const Series* s = activeSeries(ctx))
        return prepareVolumeFor(ctx.volume, ctx.prompts, ctx.owner, *s, ctx.windowCenter, ctx.windowWidth,
                                {QStringLiteral("NIfTI"), textOf("mprNoVol")});
    ctx.prompts.message(ctx.owner, WindowPrompts::Icon::warning, QStringLiteral("NIfTI"), textOf("mprNoVol"));
    return false;
}

void toggleMaskEditMode(MaskCommandContext& ctx) {
    // Leaving edit mode also disarms a pending fill. Entering it first needs a volume, then turns
    // the brush on and shows the contour when the mask already has voxels.
    if (ctx.volume.edit.editMode) {
        ctx.volume.edit.editMode = false;
        ctx.volume.edit.floodArmed = false;
        say(ctx, textOf("maskEditOff"));
        return;
    }
    if (!ensureMaskVolume(ctx)) return;
    if (ctx.volume.mask.count != 0) ctx.volume.edit.showContour = true;
    ctx.volume.edit.floodArmed = false;
    setBrushOn(ctx.volume.brush, true);
    ctx.volume.edit.editMode = true;
    say(ctx, textOf("maskEditOn"));
}

void maskEditKey(MaskCommandContext& ctx) {
    // Unlike the menu toggle, the key never builds a volume and leaves the brush and contour as
    // they are.
    if (ctx.volume.volume.sizeX == 0) {
        say(ctx, textOf("maskNone"));
        return;
    }
    ctx.volume.edit.editMode = !ctx.volume.edit.editMode;
    if (!ctx.volume.edit.editMode) ctx.volume.edit.floodArmed = false;
    say(ctx, ctx.volume.edit.editMode ? textOf("maskEditKeyOn") : textOf("maskEditOff"));
}

void toggleMaskEraser(MaskCommandContext& ctx) {
    setEraserOn(ctx.volume.brush, !ctx.volume.brush.eraserOn);
    say(ctx, textOf(ctx.volume.brush.eraserOn ? "eraserOn" : "eraserOff"));
}

void setMaskBrushRadius(MaskCommandContext& ctx, int radius) {
    setBrushRadius(ctx.volume.brush, radius);
    say(ctx, formatText("brushRadiusVox", ctx.volume.brush.brushRadius));
}

bool maskRadiusChecked(const BrushState& brush, int item) {
    // Item i is checked when the radius falls in (kMaskRadii[i-1], kMaskRadii[i]], and item 0 for
    // any radius up to kMaskRadii[0]; a radius above kMaskRadii[3] checks none.
    if (item < 0 || item > 3) return false;
    const int r = brush.brushRadius;
    if (item == 0) return r <= kMaskRadii[0];
    return r > kMaskRadii[item - 1] && r <= kMaskRadii[item];
}

void armMaskFill(MaskCommandContext& ctx) {
    if (!ensureMaskVolume(ctx)) return;
    ctx.volume.edit.floodArmed = true;
    say(ctx, textOf("fillArmed"));
}

void clearMaskFromMenu(MaskCommandContext& ctx) {
    Mask& mask = ctx.volume.mask;
    const bool had = mask.count != 0;
    // Only a non-empty mask is recorded, so clearing an empty mask adds no undo step.
    if (had) ctx.volume.maskHistory.record(mask);
    clearMask(mask);
    say(ctx, textOf(had ? "regionCleared" : "orderNoMask"));
}

void undoMaskEditFromMenu(MaskCommandContext& ctx) {
    say(ctx, textOf(ctx.volume.maskHistory.undo(ctx.volume.mask) ? "maskUndone" : "maskNoUndo"));
}

void loadMaskFromMenu(MaskCommandContext& ctx) {
    if (ensureMaskVolume(ctx)) loadMaskDialog(ctx.owner, ctx.volume, ctx.prompts);
}

void saveMaskFromMenu(MaskCommandContext& ctx) {
    if (ensureMaskVolume(ctx)) saveMaskDialog(ctx.owner, ctx.volume, ctx.prompts);
}

bool editMaskAt(MaskCommandContext& ctx, size_t series, size_t image, float px, float py, float paneCenter,
                float paneWidth) {
    VolumeState& v = ctx.volume;
    const std::optional<PaneVoxel> at =
        paneVoxel(v.volume, v.mask, ctx.series, series, image, px, py, v.brush.brushRadius);
    if (!at) return false;
    // Without an armed fill, each click paints a sphere, or clears one with the eraser; the result
    // is true when paintSphere returns a nonzero value.
    if (!ctx.volume.edit.floodArmed)
        return paintSphere(v.mask, v.volume, at->x, at->y, at->z, at->radius, v.brush.eraserOn ? 0 : 1) != 0;
    // The fill is one-shot: it is disarmed before it runs, so after a failed fill it must be armed
    // again.
    ctx.volume.edit.floodArmed = false;
    // The fill reads the stored values, which closing the MPR window released.
    const Series* acquired = acquiredOf(ctx.series, series);
    if (!v.volume.hasVoxels() && !(acquired && ensureVolumeForSeries(v.volume, v.mask, v.mprView, *acquired,
                                                                     ctx.windowCenter, ctx.windowWidth)))
        return false;
    // The fill takes voxels within the pane's window: centre 40 and width 400 give -160 to 240.
    const int64_t added = floodFill(v.mask, v.volume, at->x, at->y, at->z, paneCenter - paneWidth / 2,
                                    paneCenter + paneWidth / 2);
    if (added == kFloodLeaked) say(ctx, textOf("stFloodLeak"));
    return added > 0;
}

} // namespace vel
