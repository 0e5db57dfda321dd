#pragma once
// The active 2D image of the main window drawn inside the volume: which plane of the VR grid it
// lies in, and its pixels under the pane's window.

#include "dicom/series.h"
#include "volume/vr_render.h"

namespace vel {

// What the main window's active pane shows. `source` is the series a reformat was cut from.
struct SliceRequest {
    const Series* series = nullptr;
    const Series* source = nullptr;
    int32_t seriesIndex = -1;
    int64_t image = -1;
    float centre = 40.0f, width = 400.0f;
};

// What the slice was last built from.
struct SliceKey {
    int32_t seriesIndex = -1;
    int64_t image = -1;
    float centre = 0, width = 0;
};

// Rebuilds the slice when the series or image changed or the window moved by more than 0.5;
// drops it when the image is missing or not a 16-bit greyscale one. True when the slice changed.
bool refreshSlice(VrSlice& slice, SliceKey& key, const VrVolume& vol, const SliceRequest& request);

} // namespace vel
