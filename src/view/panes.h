#pragma once
// The pane model: which series each pane shows, its display operations and own view, the global
// view, the three synchronisation switches and every navigation and display operation on them.
// Pure state changes: the caller repaints.

#include "dicom/series.h"
#include "view/display_pipeline.h"

#include <cstdint>
#include <vector>

namespace vel {

inline constexpr int kLayoutCount = 4;
inline constexpr int kLayoutColumns[kLayoutCount] = {1, 1, 2, 2};
inline constexpr int kLayoutRows[kLayoutCount] = {1, 2, 2, 3};
inline constexpr const char* kLayoutLabels[kLayoutCount] = {"1×1", "1×2", "2×2", "2×3"};

int layoutPaneCount(int layout);

// A pane's own view; a zero zoom, a zero width or a negative frame follow the global value.
struct PaneView {
    int frame = 0;
    float zoom = 0, panX = 0, panY = 0;
    float wc = 0, ww = 0;
};

enum SyncFlag : unsigned { kSyncPos = 1, kSyncZoom = 2, kSyncWl = 4, kSyncAll = 7 };

struct ViewState {
    int layout = 0;
    std::vector<int32_t> paneSeries = {-1};
    std::vector<PaneOps> paneOps = {PaneOps{}};
    std::vector<PaneView> paneView; // grows on demand
    int activePane = 0;
    int currentFrame = 0;
    int32_t currentSeries = 0;
    float zoom = 1, panX = 0, panY = 0;
    float wc = 40, ww = 400;
    int presetIndex = -1;
    unsigned sync = kSyncAll;
    bool cineRunning = false;
    int tool = 0;
};

// The pane's own view, created (all zero) when asked for the first time.
PaneView& paneViewAt(ViewState& vs, int pane);
PaneView paneViewOf(const ViewState& vs, int pane);

// Series shown in the pane when it indexes the list and has images, else -1.
int32_t paneSeriesIndex(const ViewState& vs, const SeriesList& list, int pane);
// Effective frame of the pane, clamped to its series; -1 for an empty pane.
int effectiveFrame(const ViewState& vs, const SeriesList& list, int pane);
const DicomImage* paneImage(const ViewState& vs, const SeriesList& list, int pane);

struct ZoomPan {
    float zoom = 1, panX = 0, panY = 0;
};
ZoomPan effectiveZoomPan(const ViewState& vs, int pane);
WindowValues effectiveWindow(const ViewState& vs, int pane);

// Clears the pane's own view state (frame, zoom, pan and window follow the global values).
void resetPaneView(ViewState& vs, int pane);

// Frame stepping with wrap-around, absolute frame clamped; false when the active pane is empty.
bool stepFrame(ViewState& vs, const SeriesList& list, int delta);
bool setFrame(ViewState& vs, const SeriesList& list, int index);
void stepSeries(ViewState& vs, const SeriesList& list, int delta);

// Window of the active pane, stored per the window-sync switch; the preset index follows the values.
void setWindow(ViewState& vs, float center, float width);
void applyPreset(ViewState& vs, int index);
// Middle-button drag: right widens, down raises the centre; the preset index is kept.
void windowDrag(ViewState& vs, int dx, int dy);
void cyclePreset(ViewState& vs, int dir);
// The image's own window for the active pane; 40/400 when no series is loaded.
void resetWindowFromImage(ViewState& vs, const SeriesList& list);
// Full-range window of the active image; false when nothing changed.
bool autoWindow(ViewState& vs, const SeriesList& list);
// Parses "centre,width" of the edit box; false (nothing changed) unless both parse and width > 0.
bool applyWindowText(ViewState& vs, const char* text);

// View reset: global zoom 1 and pan 0, the active pane's own view cleared, window from its image.
void resetView(ViewState& vs, const SeriesList& list);
// Display operations on the active pane, numbered as the context menu's image items.
enum class ImageOp {
    reset = 0,
    invert = 1,
    rotateLeft = 2,
    rotateRight = 3,
    flipH = 4,
    flipV = 5,
    resetAll = 6
};
void imageOp(ViewState& vs, const SeriesList& list, ImageOp op);

void zoomDrag(ViewState& vs, int dy);
void panDrag(ViewState& vs, int dx, int dy);
// Zoom steps: in ×1.25 (at most 40), out ÷1.25 (at least 0.05), or keep.
enum class ZoomCode { keep = 0, in = -1, out = -2 };
void setZoom(ViewState& vs, const SeriesList& list, ZoomCode code);
// Resets the view and sets zoom = percent / 100 (a positive percent).
void setZoomPercent(ViewState& vs, const SeriesList& list, int percent);

// Layout change; ignored when equal to the current one or out of range.
void setLayout(ViewState& vs, int layout);
void closeActivePane(ViewState& vs);
void closeAllPanes(ViewState& vs);
// Puts a series into a pane (series panel click or drag): own view cleared, frame re-clamped.
void putSeriesInPane(ViewState& vs, const SeriesList& list, int pane, int32_t series);

// F5: all three switches on unless all are on, then off. Toolbar: off when any is on, else all on.
void toggleSyncAll(ViewState& vs);
void toggleSyncButton(ViewState& vs);

// Series for volume features: the active pane's series (or its source) when it is monochrome 16-bit
// with more than one image, else the largest such series; -1 for none.
int32_t volumeSeries(const ViewState& vs, const SeriesList& list);

} // namespace vel
