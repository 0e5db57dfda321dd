/*
 * Implements every pane-model operation on `ViewState`. All writes go through `storeZoomPan`,
 * `storeWindow` and `storeFrame`. Each writes the global fields when its sync bit is set, and the
 * active pane's own `PaneView` otherwise. Reads go through `effectiveFrame`, `effectiveZoomPan`
 * and `effectiveWindow`, which take the global value while that sync bit is on or while the pane's
 * own value is unset. Pane lookups check `paneSeries` and the series list first, so an empty or
 * out-of-range pane yields -1, 0 or null instead of indexing past either vector.
 */
#include "view/panes.h"

#include "ui/window_presets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vel {

namespace {

// Drag rates scale mouse movement in pixels. For example, a 10-pixel middle-button drag moves the
// window centre or width by 40.
constexpr float kZoomStep = 1.25f;
constexpr float kZoomMax = 40.0f;
constexpr float kZoomMin = 0.05f;
constexpr float kZoomDragRate = 0.01f;
constexpr float kPanDragRate = 0.002f;
constexpr int kWindowDragRate = 4;

// Validity is judged against `paneSeries` only; `paneView` has its own length and grows
// separately.
bool validPane(const ViewState& vs, int pane) { return pane >= 0 && size_t(pane) < vs.paneSeries.size(); }

bool volumeCandidate(const Series& s) {
    // Only the first image is checked for colour and bit depth.
    return s.images.size() > 1 && !s.images[0].isColor && s.images[0].bitsAllocated == 16;
}

// Writes zoom and pan where the zoom-sync switch says.
void storeZoomPan(ViewState& vs, const ZoomPan& zp) {
    // With zoom sync on, the pane's own values are left untouched, and `effectiveZoomPan` ignores
    // them while the bit stays set.
    if (vs.sync & kSyncZoom) {
        vs.zoom = zp.zoom;
        vs.panX = zp.panX;
        vs.panY = zp.panY;
        return;
    }
    PaneView& pv = paneViewAt(vs, vs.activePane);
    pv.zoom = zp.zoom;
    pv.panX = zp.panX;
    pv.panY = zp.panY;
}

void storeWindow(ViewState& vs, float center, float width) {
    if (vs.sync & kSyncWl) {
        vs.wc = center;
        vs.ww = width;
        return;
    }
    PaneView& pv = paneViewAt(vs, vs.activePane);
    pv.wc = center;
    pv.ww = width;
}

void storeFrame(ViewState& vs, int frame) {
    vs.currentFrame = frame;
    // `currentFrame` is written in every case, because `effectiveFrame` reads it whenever position
    // sync is on. The pane's own frame is written only without position sync.
    if (!(vs.sync & kSyncPos)) paneViewAt(vs, vs.activePane).frame = frame;
}

int activeFrameCount(const ViewState& vs, const SeriesList& list) {
    int32_t s = paneSeriesIndex(vs, list, vs.activePane);
    // Returns 0 for an empty active pane; `stepFrame` and `setFrame` use that to refuse.
    return s < 0 ? 0 : int(list[size_t(s)].images.size());
}

} // namespace

int layoutPaneCount(int layout) {
    if (layout < 0 || layout >= kLayoutCount) return 1;
    return kLayoutColumns[layout] * kLayoutRows[layout];
}

PaneView& paneViewAt(ViewState& vs, int pane) {
    // A negative pane maps to entry 0. New entries get `PaneView` defaults, whose frame is 0, not
    // the -1 that `resetPaneView` writes.
    size_t i = size_t(std::max(0, pane));
    if (vs.paneView.size() <= i) vs.paneView.resize(i + 1);
    return vs.paneView[i];
}

PaneView paneViewOf(const ViewState& vs, int pane) {
    // Returns a copy. A pane with no entry reads as a default `PaneView`: its zero zoom and width
    // fall back to the global values, but `effectiveFrame` takes its frame 0 as an own frame.
    return pane >= 0 && size_t(pane) < vs.paneView.size() ? vs.paneView[size_t(pane)] : PaneView{};
}

int32_t paneSeriesIndex(const ViewState& vs, const SeriesList& list, int pane) {
    if (!validPane(vs, pane)) return -1;
    int32_t s = vs.paneSeries[size_t(pane)];
    // Rejecting series without images lets callers index `images[0]` and clamp against a non-zero
    // count.
    if (s < 0 || size_t(s) >= list.size() || list[size_t(s)].images.empty()) return -1;
    return s;
}

int effectiveFrame(const ViewState& vs, const SeriesList& list, int pane) {
    int32_t s = paneSeriesIndex(vs, list, pane);
    if (s < 0) return -1;
    int frame = vs.currentFrame;
    if (!(vs.sync & kSyncPos)) {
        PaneView pv = paneViewOf(vs, pane);
        if (pv.frame >= 0) frame = pv.frame;
    }
    // Clamps to the last image; e.g. `currentFrame` 12 on a 10-image series gives 9.
    return std::clamp(frame, 0, int(list[size_t(s)].images.size()) - 1);
}

const DicomImage* paneImage(const ViewState& vs, const SeriesList& list, int pane) {
    int frame = effectiveFrame(vs, list, pane);
    if (frame < 0) return nullptr;
    // Indexing here is in range, since a frame of 0 or more means `paneSeriesIndex` accepted both
    // the pane and its series.
    return &list[size_t(vs.paneSeries[size_t(pane)])].images[size_t(frame)];
}

ZoomPan effectiveZoomPan(const ViewState& vs, int pane) {
    PaneView pv = paneViewOf(vs, pane);
    // A zero, negative or NaN pane zoom fails `> 0`, so the global zoom and pan are used.
    if ((vs.sync & kSyncZoom) || !(pv.zoom > 0)) return {vs.zoom, vs.panX, vs.panY};
    return {pv.zoom, pv.panX, pv.panY};
}

WindowValues effectiveWindow(const ViewState& vs, int pane) {
    PaneView pv = paneViewOf(vs, pane);
    if ((vs.sync & kSyncWl) || !(pv.ww > 0)) return {vs.wc, vs.ww};
    return {pv.wc, pv.ww};
}

void resetPaneView(ViewState& vs, int pane) {
    PaneView& pv = paneViewAt(vs, pane);
    pv = PaneView{};
    // Frame -1 marks "follow the global frame"; the `PaneView` default of 0 would pin the pane to
    // frame 0.
    pv.frame = -1;
}

bool stepFrame(ViewState& vs, const SeriesList& list, int delta) {
    int count = activeFrameCount(vs, list);
    if (count == 0) return false;
    int f = effectiveFrame(vs, list, vs.activePane);
    // The double modulo wraps negative steps: frame 0, delta -1, count 10 gives (-1 % 10 + 10) %
    // 10 = 9.
    storeFrame(vs, ((f + delta) % count + count) % count);
    return true;
}

bool setFrame(ViewState& vs, const SeriesList& list, int index) {
    int count = activeFrameCount(vs, list);
    if (count == 0) return false;
    storeFrame(vs, std::clamp(index, 0, count - 1));
    return true;
}

void stepSeries(ViewState& vs, const SeriesList& list, int delta) {
    int n = int(list.size());
    if (n == 0 || !validPane(vs, vs.activePane)) return;
    int32_t& s = vs.paneSeries[size_t(vs.activePane)];
    // An empty or out-of-range pane series restarts at 0. Otherwise it wraps; e.g. s = 0, n = 3,
    // delta = -1 gives 2.
    s = (s < 0 || s >= n) ? 0 : ((s + n + delta) % n + n) % n;
    vs.currentSeries = s;
    // The new series is stored before `resetView`, because `resetView` takes the window from the
    // active pane's current image.
    vs.currentFrame = 0;
    resetPaneView(vs, vs.activePane);
    resetView(vs, list);
}

void setWindow(ViewState& vs, float center, float width) {
    storeWindow(vs, center, width);
    vs.presetIndex = matchPreset(center, width);
}

void applyPreset(ViewState& vs, int index) {
    if (index < 0 || index >= kPresetCount) return;
    setWindow(vs, kWindowPresets[index].center, kWindowPresets[index].width);
}

void windowDrag(ViewState& vs, int dx, int dy) {
    WindowValues w = effectiveWindow(vs, vs.activePane);
    // The centre is unbounded but the width has a floor of 1. For example, width 400 with dx =
    // -120 gives 400 - 480, which becomes 1.
    storeWindow(vs, w.center + float(kWindowDragRate * dy),
                std::max(1.0f, w.width + float(kWindowDragRate * dx)));
}

void cyclePreset(ViewState& vs, int dir) { applyPreset(vs, stepPreset(vs.presetIndex, dir)); }

void resetWindowFromImage(ViewState& vs, const SeriesList& list) {
    const DicomImage* img = paneImage(vs, list, vs.activePane);
    if (!img) {
        setWindow(vs, 40, 400);
        return;
    }
    WindowValues w = imageWindow(*img);
    setWindow(vs, w.center, w.width);
}

bool autoWindow(ViewState& vs, const SeriesList& list) {
    const DicomImage* img = paneImage(vs, list, vs.activePane);
    if (!img) return false;
    auto w = autoWindowRange(*img);
    if (!w) return false;
    storeWindow(vs, w->center, w->width);
    // The preset index is cleared, not matched as `setWindow` does.
    vs.presetIndex = -1;
    return true;
}

bool applyWindowText(ViewState& vs, const char* text) {
    char* end = nullptr;
    // Accepts forms such as "40 , 400 " (spaces after each number, and `strtof` skips spaces
    // before the width). Rejects "40;400" or any trailing text.
    float center = std::strtof(text, &end);
    if (end == text) return false;
    while (*end == ' ') ++end;
    if (*end != ',') return false;
    const char* widthText = end + 1;
    float width = std::strtof(widthText, &end);
    if (end == widthText) return false;
    while (*end == ' ') ++end;
    // `!(width > 0)` also rejects NaN, besides zero and negative widths.
    if (*end != '\0' || !(width > 0)) return false;
    storeWindow(vs, center, width);
    vs.presetIndex = -1;
    return true;
}

void resetView(ViewState& vs, const SeriesList& list) {
    vs.zoom = 1;
    vs.panX = vs.panY = 0;
    // Only the active pane's own view is cleared; other panes keep theirs.
    resetPaneView(vs, vs.activePane);
    resetWindowFromImage(vs, list);
}

void imageOp(ViewState& vs, const SeriesList& list, ImageOp op) {
    if (!validPane(vs, vs.activePane)) return;
    // `setLayout` resizes `paneOps` together with `paneSeries`, so the index checked by
    // `validPane` is valid here too.
    PaneOps& ops = vs.paneOps[size_t(vs.activePane)];
    switch (op) {
    case ImageOp::reset:
        resetView(vs, list);
        break;
    case ImageOp::invert:
        ops.invert = !ops.invert;
        break;
    case ImageOp::rotateLeft:
        // Adding 3 is a quarter turn the other way without going negative: 0 becomes 3.
        ops.rotation = (ops.rotation + 3) % 4;
        break;
    case ImageOp::rotateRight:
        ops.rotation = (ops.rotation + 1) % 4;
        break;
    case ImageOp::flipH:
        ops.flipH = !ops.flipH;
        break;
    case ImageOp::flipV:
        ops.flipV = !ops.flipV;
        break;
    case ImageOp::resetAll:
        for (size_t p = 0; p < vs.paneOps.size(); ++p) {
            // Every pane's ops are rebuilt carrying over its `invert` value, and its own view is
            // cleared. Then the global zoom and pan are reset and the window is taken from the
            // active pane's image.
            vs.paneOps[p] = PaneOps{0, false, false, vs.paneOps[p].invert};
            resetPaneView(vs, int(p));
        }
        vs.zoom = 1;
        vs.panX = vs.panY = 0;
        resetWindowFromImage(vs, list);
        break;
    default:
        break;
    }
}

void zoomDrag(ViewState& vs, int dy) {
    ZoomPan zp = effectiveZoomPan(vs, vs.activePane);
    // Dragging down (positive dy) shrinks the zoom: dy = 10 multiplies it by 0.9. Only the lower
    // bound is applied here.
    zp.zoom = std::max(kZoomMin, zp.zoom * (1.0f - kZoomDragRate * float(dy)));
    storeZoomPan(vs, zp);
}

void panDrag(ViewState& vs, int dx, int dy) {
    ZoomPan zp = effectiveZoomPan(vs, vs.activePane);
    // The offset is divided by the zoom, so the same mouse motion pans less when zoomed in; dx =
    // 100 at zoom 2 adds 0.1.
    zp.panX += kPanDragRate * float(dx) / zp.zoom;
    zp.panY += kPanDragRate * float(dy) / zp.zoom;
    storeZoomPan(vs, zp);
}

void setZoom(ViewState& vs, const SeriesList&, ZoomCode code) {
    ZoomPan zp = effectiveZoomPan(vs, vs.activePane);
    if (code == ZoomCode::in)
        zp.zoom = std::min(kZoomMax, zp.zoom * kZoomStep);
    else if (code == ZoomCode::out)
        zp.zoom = std::max(kZoomMin, zp.zoom / kZoomStep);
    else
        return;
    storeZoomPan(vs, zp);
}

void setZoomPercent(ViewState& vs, const SeriesList& list, int percent) {
    if (percent <= 0) return;
    // `resetView` first clears the pan and the pane's own view, so only the zoom differs from a
    // fresh view.
    resetView(vs, list);
    ZoomPan zp = effectiveZoomPan(vs, vs.activePane);
    zp.zoom = float(percent) / 100.0f;
    storeZoomPan(vs, zp);
}

void setLayout(ViewState& vs, int layout) {
    // `resize` keeps existing panes' series and ops and fills new panes with -1 and default ops.
    // `paneView` is not resized here.
    if (layout == vs.layout || layout < 0 || layout >= kLayoutCount) return;
    size_t n = size_t(layoutPaneCount(layout));
    vs.paneSeries.resize(n, -1);
    vs.paneOps.resize(n, PaneOps{});
    vs.layout = layout;
    // The active pane is pulled back to 0 when the new layout no longer has it.
    if (vs.activePane < 0 || size_t(vs.activePane) >= n) vs.activePane = 0;
}

void closeActivePane(ViewState& vs) {
    if (validPane(vs, vs.activePane)) vs.paneSeries[size_t(vs.activePane)] = -1;
}

void closeAllPanes(ViewState& vs) { std::fill(vs.paneSeries.begin(), vs.paneSeries.end(), -1); }

void putSeriesInPane(ViewState& vs, const SeriesList& list, int pane, int32_t series) {
    if (!validPane(vs, pane) || series < 0 || size_t(series) >= list.size()) return;
    vs.paneSeries[size_t(pane)] = series;
    resetPaneView(vs, pane);
    stepFrame(vs, list, 0);
}

void toggleSyncAll(ViewState& vs) { vs.sync = (vs.sync & kSyncAll) == kSyncAll ? 0u : unsigned(kSyncAll); }

void toggleSyncButton(ViewState& vs) { vs.sync = (vs.sync & kSyncAll) ? 0u : unsigned(kSyncAll); }

int32_t volumeSeries(const ViewState& vs, const SeriesList& list) {
    int32_t s = paneSeriesIndex(vs, list, vs.activePane);
    if (s >= 0) {
        // A derived series names its source through `sourceId`; the source is preferred when it is
        // in the list.
        const int32_t src = seriesIndexOf(list, list[size_t(s)].sourceId);
        if (src >= 0) s = src;
    }
    if (s >= 0 && volumeCandidate(list[size_t(s)])) return s;
    int32_t best = -1;
    // The fallback is the candidate with the most images; on a tie, the earlier index is kept.
    for (size_t i = 0; i < list.size(); ++i)
        if (volumeCandidate(list[i]) &&
            (best < 0 || list[i].images.size() > list[size_t(best)].images.size()))
            best = int32_t(i);
    return best;
}

} // namespace vel
