#pragma once
// The one place where the viewer's series list changes: replaced after a load, a derived series
// appended, re-sorted by the user. Every per-series resource follows by the series' id: the
// thumbnails here, the viewport's textures through `viewport`, the measurements by the ids they
// carry, the reformats by their source id. Only the panes' series numbers are renumbered, here,
// after a re-sort. User-interface thread only.

#include "view/viewer.h"
#include "view/viewport.h"

namespace vel {

// After a load: patient data hidden, the old list's measurements and 3D cursor dropped, the new list
// in place with fresh ids, window values from its first image, its largest series in the active pane.
// Its coronal and sagittal reformats are started on `v.reformatBuild` (which first drops a build of
// the old list) and come later through appendBuiltReformats, or without one are appended at once.
// `viewport` may be null (no textures).
void replaceSeriesList(Viewer& v, SeriesList list, Viewport* viewport);

// Appends a derived series (reformat, subtraction, fusion) under a fresh id; its index.
int32_t appendSeries(Viewer& v, Series series, Viewport* viewport);

// The coronal and sagittal series of `source`, appended when missing; the indices added. A build
// still running in the background is waited for and handed over first, so none is made twice.
std::vector<size_t> appendReformats(Viewer& v, int32_t source, Viewport* viewport);

// The pair a background build made for `source`, appended when the source still lacks it; the
// indices added.
std::vector<size_t> appendBuiltReformats(Viewer& v, size_t source, ReformatPair pair, Viewport* viewport);

// Re-sorts the list by the viewer's sort settings and renumbers the panes' series; false, and
// nothing changed, with fewer than two series.
bool resortSeriesList(Viewer& v);

} // namespace vel
