#pragma once
// The mask in the main window: the edit mode in the panes, the flood armed for the next click, and
// the contour and black-and-white views; the mask submenu's actions and the B key. The shell's
// mask feature binds its command rows to these functions.

#include "dicom/series.h"
#include "ui/window_prompts.h"
#include "volume/volume_state.h"

#include <QString>

#include <functional>

class QWidget;

namespace vel {

// What the main window lends the mask commands.
struct MaskCommandContext {
    VolumeState& volume;
    WindowPrompts& prompts;
    QWidget* owner = nullptr;
    const SeriesList& series;
    int activeSeries = -1;
    float windowCenter = 40, windowWidth = 400; // the main window's current window
    std::function<void(const QString&)> status;
};

inline constexpr int kMaskRadii[4] = {2, 5, 10, 20};

// The volume of the context's series, built when needed (the mask bound to it; asking first when a
// mask of another series would go); false when cancelled or after the warning.
bool ensureMaskVolume(MaskCommandContext& ctx);

// "Править маску": switches edit mode off, or builds the volume of the active series and on.
void toggleMaskEditMode(MaskCommandContext& ctx);
// The B key: toggles edit mode when a volume exists, without building anything.
void maskEditKey(MaskCommandContext& ctx);
void toggleMaskEraser(MaskCommandContext& ctx);
void setMaskBrushRadius(MaskCommandContext& ctx, int radius);
// Radius item i (0–3) is checked when the radius lies in (previous value, its value].
bool maskRadiusChecked(const BrushState& brush, int item);
void armMaskFill(MaskCommandContext& ctx);
// Empties the mask (its grid stays); says so when there was nothing to clear.
void clearMaskFromMenu(MaskCommandContext& ctx);
// Puts back the mask as it was before the last edit.
void undoMaskEditFromMenu(MaskCommandContext& ctx);
void loadMaskFromMenu(MaskCommandContext& ctx);
void saveMaskFromMenu(MaskCommandContext& ctx);

// A left press or drag at image pixel (px, py) of image `image` of series `series` while editing:
// the brush, or the armed flood within the pane's window. True when the mask changed.
bool editMaskAt(MaskCommandContext& ctx, size_t series, size_t image, float px, float py, float paneCenter,
                float paneWidth);

} // namespace vel
