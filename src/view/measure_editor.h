#pragma once
// The list of measurements and the one being drawn: what presses, motion, releases and keys do
// with the current tool. No window code; the caller maps between screen and image.

#include "dicom/dicom_image.h"
#include "view/measure_record.h"
#include "volume/mpr_measure.h" // kMinLengthMm: shorter lines are dropped, here and in the MPR panes

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vel {

inline constexpr double kCloseDistancePx = 8.0; // screen pixels to the point that ends a polygon
inline constexpr double kEraserReachPx = 100.0; // screen pixels the eraser tool reaches
inline constexpr double kFreehandStepPx = 0.7;  // image pixels between freehand points
inline constexpr int kTextMaxChars = 95;

// The image a pane shows, and its image → screen mapping.
struct PaneTarget {
    const DicomImage* image = nullptr;
    int32_t series = 0; // the series' id (series.h), which a re-sort leaves alone
    int32_t frame = 0;
    std::function<void(double ix, double iy, double& sx, double& sy)> toScreen;
};

class MeasureEditor {
  public:
    int tool() const { return tool_; }
    // Any change of the tool cancels the measurement in progress.
    void setTool(int tool);

    // Left-button press at image point (ix, iy), screen point (sx, sy); false when the tool does
    // not measure (browse tools, text) so the caller handles the press.
    bool press(const PaneTarget& pane, double ix, double iy, double sx, double sy);
    void move(const PaneTarget& pane, double ix, double iy);
    void release(const PaneTarget& pane, double ix, double iy);

    // Enter or a double click: finishes a closed polygon of 3+ or an open one of 2+ points.
    void finishPolygon(const PaneTarget& pane);
    // Backspace: drops the polygon's last point, else the image's newest measurement.
    void backspace(const PaneTarget& pane);
    // Esc: cancels the measurement in progress, else removes the image's newest measurement.
    void escape(const PaneTarget& pane);
    bool cancel();
    void deleteAll();
    // Appends a text annotation: at most 95 characters, leading spaces skipped; nothing when empty.
    void addText(const PaneTarget& pane, double ix, double iy, std::u16string_view text);

    // A load replaced the series list.
    void clearForLoad();
    // Removes the most recently created measurement of the pane's image.
    void removeNewest(const PaneTarget& pane);
    // True while a closed or open polygon is being drawn.
    bool polygonPending() const;
    // The pointer left the viewport: the rubber band to it is no longer drawn until it moves again.
    void leave() { hoverShown_ = false; }
    bool hoverShown() const { return hoverShown_; }

    const std::vector<MeasureRecord>& records() const { return records_; }
    bool pending() const { return pending_; }
    const MeasureRecord& inProgress() const { return current_; }
    double hoverX() const { return hoverX_; }
    double hoverY() const { return hoverY_; }

  private:
    void start(const PaneTarget& pane, double ix, double iy);
    void addPoint(const PaneTarget& pane, double ix, double iy, double sx, double sy);
    void finishLine(const PaneTarget& pane, double ix, double iy);
    void finishBox(const PaneTarget& pane, double ix, double iy);
    void store(const PaneTarget& pane);
    void eraseNearest(const PaneTarget& pane, double sx, double sy);

    int tool_ = toolBrowse;
    std::vector<MeasureRecord> records_;
    MeasureRecord current_;
    bool pending_ = false;
    bool dragged_ = false;
    int clicks_ = 0;
    bool hoverShown_ = true;
    double hoverX_ = 0.0, hoverY_ = 0.0;
};

// Writes UTF-8 `text` into a record's zero-terminated UTF-16 label, cut to fit.
void setLabel(MeasureRecord& rec, std::string_view utf8);

} // namespace vel
