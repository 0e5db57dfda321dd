#pragma once
// Where the coronal and sagittal reformats of a series are shown: placed into free panes when they
// are made, one plane alone in a 1×1 layout (keys 1–3), or the four-pane view (acquired, coronal,
// sagittal and the 3D view over the fourth pane). Pure state changes: the caller repaints.

#include "view/panes.h"
#include "volume/reformat_cursor.h"
#include "volume/reformat_series.h"

#include <optional>
#include <vector>

namespace vel {

inline constexpr int kReformatGridLayout = 2; // 2×2
inline constexpr int kReformatGrid3dPane = 3;

// The reformat of `source` of that kind, found by its UID suffix; -1 for none.
int32_t findReformat(const SeriesList& list, int32_t source, ReformatKind kind);

// Puts series just made from `source` into the empty panes after pane 0, switching to 2×2 when the
// layout has too few panes; the current frame becomes the middle slice. Nothing when `added` is empty.
void placeReformats(ViewState& vs, const SeriesList& list, int32_t source, const std::vector<size_t>& added);

// The plane keys 1–3 show alone.
enum class ReformatPlane { coronal, sagittal, acquired };

// The point of `source`'s volume the user looks at: the 3D cursor when it lies in that family, else
// the centre of the active pane's image when that pane shows the family; none otherwise.
std::optional<CellPoint> viewedPoint(const ViewState& vs, const SeriesList& list, const Cursor3d& cursor,
                                     int32_t source);

// The plane's series (a reformat, or the acquired series itself) alone in a 1×1 layout with a fresh
// view, on its slice through `through`, else its middle slice. False (nothing changed) when the
// series to show does not exist.
bool showReformatPlane(ViewState& vs, const SeriesList& list, int32_t source, ReformatPlane plane,
                       const std::optional<CellPoint>& through = {});

// Acquired, coronal and sagittal in panes 0–2 of a 2×2 layout, pane 3 empty for the 3D view. False
// (nothing changed) when `source` has no coronal or no sagittal series.
bool arrangeReformatGrid(ViewState& vs, const SeriesList& list, int32_t source);

} // namespace vel
