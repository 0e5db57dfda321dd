/*
 * Implements the reformat placement functions as direct edits of `ViewState`. Each pane assignment
 * goes through `showInPane`, which also clears that pane's own view. Each relies on `setLayout` or
 * the current layout to have sized `paneSeries` before indexing. A reformat is recognised by the
 * `reformatted` flag and by its first image's series UID being the source's UID plus a plane
 * suffix.
 */
#include "view/reformat_panes.h"

#include <algorithm>

namespace vel {
namespace {

bool validSeries(const SeriesList& list, int32_t s) {
    return s >= 0 && size_t(s) < list.size() && !list[size_t(s)].images.empty();
}

void showInPane(ViewState& vs, int pane, int32_t series) {
    // No bounds check; callers have just set a layout with at least this many panes.
    vs.paneSeries[size_t(pane)] = series;
    resetPaneView(vs, pane);
}

} // namespace

int32_t findReformat(const SeriesList& list, int32_t source, ReformatKind kind) {
    if (!validSeries(list, source)) return -1;
    const std::string uid =
        list[size_t(source)].images.front().seriesUid + (kind == ReformatKind::coronal ? "-COR" : "-SAG");
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].reformatted && !list[i].images.empty() && list[i].images.front().seriesUid == uid)
            return int32_t(i);
    return -1;
}

void placeReformats(ViewState& vs, const SeriesList& list, int32_t source, const std::vector<size_t>& added) {
    if (added.empty() || !validSeries(list, source)) return;
    // One pane for the current series plus one per added series, at most 3. For example, two added
    // series need 3 panes, so a 1×2 layout switches to 2×2.
    const int wanted = std::min(3, int(added.size()) + 1);
    if (layoutPaneCount(vs.layout) < wanted) {
        const int32_t active = paneSeriesIndex(vs, list, vs.activePane);
        setLayout(vs, kReformatGridLayout);
        // The active pane's series is moved into pane 0, which is where the search for free panes
        // below starts after.
        vs.paneSeries[0] = active;
        vs.activePane = 0;
    }
    size_t smallest = list[size_t(source)].images.size();
    int pane = 1;
    for (size_t s : added) {
        smallest = std::min(smallest, list[s].images.size());
        while (pane < layoutPaneCount(vs.layout) && vs.paneSeries[size_t(pane)] >= 0) ++pane;
        if (pane >= layoutPaneCount(vs.layout)) continue;
        showInPane(vs, pane, int32_t(s));
    }
    // Half the smallest image count gives a frame index that lies within every placed series.
    vs.currentFrame = int(smallest / 2);
}

std::optional<CellPoint> viewedPoint(const ViewState& vs, const SeriesList& list, const Cursor3d& cursor,
                                     int32_t source) {
    // The 3D cursor takes precedence over the active pane when it lies in the same family.
    if (cursor.valid && reformatFamily(list, cursor.series) == source) return cursor.point;
    const int32_t shown = paneSeriesIndex(vs, list, vs.activePane);
    if (shown < 0 || reformatFamily(list, shown) != source) return {};
    const int frame = effectiveFrame(vs, list, vs.activePane);
    const DicomImage& im = list[size_t(shown)].images[size_t(frame)];
    // The centre of the active frame, in pixel coordinates.
    return cellPointAt(list, shown, frame, im.columns / 2.0, im.rows / 2.0);
}

bool showReformatPlane(ViewState& vs, const SeriesList& list, int32_t source, ReformatPlane plane,
                       const std::optional<CellPoint>& through) {
    if (!validSeries(list, source)) return false;
    const int32_t shown = plane == ReformatPlane::acquired ? source
                          : plane == ReformatPlane::sagittal
                              ? findReformat(list, source, ReformatKind::sagittal)
                              : findReformat(list, source, ReformatKind::coronal);
    if (!validSeries(list, shown)) return false;
    // `setLayout` ignores a call for the current layout, so the active pane is forced to 0
    // separately.
    setLayout(vs, 0);
    vs.activePane = 0;
    showInPane(vs, 0, shown);
    vs.currentSeries = shown;
    resetView(vs, list);
    // The edge slices of a reformat are mostly empty: never open on frame 0 by default.
    const int32_t frame = through ? frameThrough(list, shown, *through) : -1;
    // A negative result from `frameThrough`, or no point at all, falls back to the middle slice.
    setFrame(vs, list, frame >= 0 ? frame : int(list[size_t(shown)].images.size() / 2));
    return true;
}

bool arrangeReformatGrid(ViewState& vs, const SeriesList& list, int32_t source) {
    const int32_t coronal = findReformat(list, source, ReformatKind::coronal);
    const int32_t sagittal = findReformat(list, source, ReformatKind::sagittal);
    if (coronal < 0 || sagittal < 0) return false;
    setLayout(vs, kReformatGridLayout);
    showInPane(vs, 0, source);
    showInPane(vs, 1, coronal);
    showInPane(vs, 2, sagittal);
    // Pane 3 gets neither a series nor an own view, leaving it for the 3D view.
    vs.paneSeries[kReformatGrid3dPane] = -1;
    resetPaneView(vs, kReformatGrid3dPane);
    vs.activePane = 0;
    vs.currentSeries = source;
    return true;
}

} // namespace vel
