/*
 * Implements the series-list changes on `Viewer`. Each path that adds series ends in `follow`,
 * which gives ids to series whose id is 0 and brings thumbnails and viewport textures in line with
 * the list. A replace first stops and waits for everything reading the old pixels, drops the state
 * tied to the old indices, then swaps the list in. It then shows the largest series and starts or
 * appends its reformats. A re-sort only renumbers the pane and current series indices.
 */
#include "view/series_changes.h"

#include "dicom/zeroed_memory.h"
#include "view/cross_reference.h"
#include "volume/reformat_series.h"

#include <algorithm>

namespace vel {

namespace {

void giveIds(Viewer& v) {
    // Raising the counter to at least `unusedSeriesId` keeps new ids clear of those already in the
    // list; id 0 marks a series without one.
    v.nextSeriesId = std::max(v.nextSeriesId, unusedSeriesId(v.series));
    for (Series& s : v.series)
        if (s.id == 0) s.id = v.nextSeriesId++;
}

// Thumbnails and textures of the list as it now is.
void follow(Viewer& v, Viewport* viewport) {
    giveIds(v);
    syncThumbnails(v);
    if (viewport) viewport->syncResources(v.series);
}

void showInActivePane(Viewer& v, int32_t series) {
    ViewState& vs = v.view;
    // Falls back to pane 0 when the active pane lies outside `paneSeries`.
    if (vs.activePane < 0 || size_t(vs.activePane) >= vs.paneSeries.size()) vs.activePane = 0;
    vs.paneSeries[size_t(vs.activePane)] = series;
    vs.currentSeries = series;
    resetView(vs, v.series);
}

} // namespace

void replaceSeriesList(Viewer& v, SeriesList list, Viewport* viewport) {
    // The old list's pixels go below: nothing may still read them.
    if (v.reformatBuild) v.reformatBuild->cancel();
    // The build is cancelled and every waiter is run before the move below frees the old pixels.
    for (const auto& wait : v.beforePixelsGo) wait();
    v.switches.anonymised = true;
    v.measures.clearForLoad();
    // The cursor names a series of the old list by its number.
    clearCursor3d(v.cursor3d);
    {
        // The old elements are destroyed by the move assignment, inside the lifetime of `release`.
        const ReturnFreedMemory release;
        v.series = std::move(list);
    }
    // All ids are cleared, so `follow` hands out fresh ones.
    for (Series& s : v.series) s.id = 0;
    follow(v, viewport);
    v.view.currentSeries = 0;
    v.view.currentFrame = 0;
    if (!v.series.empty() && !v.series[0].images.empty()) {
        const WindowValues w = imageWindow(v.series[0].images[0]);
        // When a largest series exists, `resetView` in `showInActivePane` then replaces this
        // window with the one from that series' image.
        setWindow(v.view, w.center, w.width);
    }
    const int32_t largest = largestSeries(v.series);
    if (largest < 0) return;
    showInActivePane(v, largest);
    if (v.reformatBuild)
        v.reformatBuild->start(size_t(largest));
    else
        appendReformats(v, largest, viewport);
}

std::vector<size_t> appendReformats(Viewer& v, int32_t source, Viewport* viewport) {
    // `finish` lets a running build hand over its result first, so the check below does not make a
    // second pair.
    if (v.reformatBuild) v.reformatBuild->finish();
    if (source < 0 || size_t(source) >= v.series.size()) return {};
    std::vector<size_t> added = appendReformatSeries(v.series, size_t(source));
    if (!added.empty()) follow(v, viewport);
    return added;
}

std::vector<size_t> appendBuiltReformats(Viewer& v, size_t source, ReformatPair pair, Viewport* viewport) {
    std::vector<size_t> added = appendReformatPair(v.series, source, std::move(pair));
    if (!added.empty()) follow(v, viewport);
    return added;
}

int32_t appendSeries(Viewer& v, Series series, Viewport* viewport) {
    series.id = 0;
    v.series.push_back(std::move(series));
    follow(v, viewport);
    return int32_t(v.series.size() - 1);
}

bool resortSeriesList(Viewer& v) {
    const std::vector<int32_t> order = resortSeries(v.series, v.sort);
    if (order.empty()) return false;
    std::vector<int32_t> oldToNew(order.size());
    // `order[n]` is the old index now at position n, so this inverts it. For example, order
    // {2,0,1} gives oldToNew {1,2,0}.
    for (size_t n = 0; n < order.size(); ++n) oldToNew[size_t(order[n])] = int32_t(n);
    for (int32_t& s : v.view.paneSeries) s = remapSeriesIndex(s, oldToNew);
    v.view.currentSeries = remapSeriesIndex(v.view.currentSeries, oldToNew);
    return true;
}

} // namespace vel
