#pragma once
// The one place where the viewer's series list changes: replaced after a load, a derived series
// appended, re-sorted by the user. Every per-series resource follows by the series' id: the
// thumbnails here, the viewport's textures through `viewport`, the measurements by the ids they
// carry, the reformats by their source id. Only the panes' series numbers are renumbered, here,
// after a re-sort. User-interface thread only.

#include "view/viewer.h"
#include "view/viewport.h"

namespace vel {

// After a load: patient data hidden, the old list's measurements dropped, the new list in place with
// fresh ids, window values from its first image, its largest series in the active pane with its
// coronal and sagittal reformats appended. `viewport` may be null (no textures).
void replaceSeriesList(Viewer& v, SeriesList list, Viewport* viewport);

// Appends a derived series (reformat, subtraction, fusion) under a fresh id; its index.
int32_t appendSeries(Viewer& v, Series series, Viewport* viewport);

// The coronal and sagittal series of `source`, appended when missing; the indices added.
std::vector<size_t> appendReformats(Viewer& v, int32_t source, Viewport* viewport);

// Re-sorts the list by the viewer's sort settings and renumbers the panes' series; false, and
// nothing changed, with fewer than two series.
bool resortSeriesList(Viewer& v);

} // namespace vel
