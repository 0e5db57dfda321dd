/*
 * Keeps the finished measurement records and, while pending_ is set, the one being built in
 * current_. press, move and release take the mouse in image coordinates (ix, iy), with screen
 * coordinates (sx, sy) used for the distance tests. press either finishes a one-click tool at
 * once, starts a record, or adds a point to the pending one; move and release complete drag tools.
 * Click-built tools finish when they reach a point count, when a click lands near the closing
 * point, or through finishPolygon. Every finished record belongs to one series and frame, and
 * erasing and undo touch only records of the pane's image.
 */
#include "view/measure_editor.h"

#include "load/text_table.h"
#include "view/measure_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vel {
namespace {

// Half-open: a point exactly at `columns` or `rows` is off the image, though clampToImage allows
// that edge.
bool onImage(const DicomImage& img, double ix, double iy) {
    return ix >= 0 && iy >= 0 && ix < img.columns && iy < img.rows;
}

void clampToImage(const DicomImage& img, double& ix, double& iy) {
    // NaN becomes 0 before clamping, since std::clamp on NaN would give NaN back.
    ix = std::clamp(std::isnan(ix) ? 0.0 : ix, 0.0, double(img.columns));
    iy = std::clamp(std::isnan(iy) ? 0.0 : iy, 0.0, double(img.rows));
}

bool isPolygon(int type) { return type == toolClosedPolygon || type == toolOpenPolygon; }

// An angle finishes at 3 points, a Cobb angle at 4 and a deviation at 3. Polygons finish only at
// the point cap here.
bool clickFinishes(int type, int count) {
    return (type == toolAngle && count >= 3) || (type == toolCobb && count >= 4) ||
           (type == toolDeviation && count >= 3) || (isPolygon(type) && count >= kPolygonMaxPoints);
}

bool showsImage(const MeasureRecord& rec, const PaneTarget& pane) {
    return rec.series == pane.series && rec.frame == pane.frame;
}

double screenDistance(const PaneTarget& pane, const MeasureRecord& rec, int i, double sx, double sy) {
    double px = 0, py = 0;
    pane.toScreen(rec.x[i], rec.y[i], px, py);
    return std::hypot(px - sx, py - sy);
}

// Up to three doubles are formatted into a 192-byte buffer; snprintf cuts longer output, and the
// format uses only the arguments it names.
std::string formatted(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[192];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

} // namespace

void setLabel(MeasureRecord& rec, std::string_view s) {
    int n = 0;
    // Decodes UTF-8 into the UTF-16 label, leaving one slot for the terminator. The lead byte
    // gives the length: below 0x80 is 1, 110xxxxx is 2, 1110xxxx is 3, anything else is 4. For
    // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A sequence cut off at the end stops
    // decoding, and code points above 0xFFFF become '?'.
    for (size_t i = 0; i < s.size() && n < kMeasureLabelChars - 1;) {
        const auto b = uint8_t(s[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        if (i + len > s.size()) break;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        i += len;
        rec.label[n++] = cp > 0xFFFF ? u'?' : char16_t(cp);
    }
    rec.label[n] = 0;
}

void MeasureEditor::setTool(int tool) {
    // Switching tools drops the record in progress but keeps finished ones.
    cancel();
    tool_ = tool;
}

bool MeasureEditor::press(const PaneTarget& pane, double ix, double iy, double sx, double sy) {
    // The eraser acts on any press, even off the image, because it works on screen distance.
    if (tool_ == toolEraser) {
        eraseNearest(pane, sx, sy);
        return true;
    }
    // False tells the caller the press was not handled. Text is placed through addText instead.
    if (tool_ < toolLength || tool_ > toolCursor3d || tool_ == toolText) return false;
    // A press off the image is consumed but changes nothing.
    if (!pane.image || !onImage(*pane.image, ix, iy)) return true;
    // Probe and 3D cursor finish on the press itself: the record is stored and nothing stays
    // pending.
    if (tool_ == toolProbe || tool_ == toolCursor3d) {
        start(pane, ix, iy);
        const double v = valueUnderPixel(*pane.image, ix, iy);
        current_.value = v;
        if (tool_ == toolCursor3d)
            setLabel(current_, formatted(lookupText("measCursor"), ix * pane.image->pixelSpacingX,
                                         iy * pane.image->pixelSpacingY, v));
        records_.push_back(current_);
        pending_ = false;
        return true;
    }
    // A press on another image (another pane, or the pane scrolled meanwhile) starts afresh there:
    // one record never mixes the points of two images.
    if (pending_ && showsImage(current_, pane))
        addPoint(pane, ix, iy, sx, sy);
    else
        start(pane, ix, iy);
    return true;
}

void MeasureEditor::start(const PaneTarget& pane, double ix, double iy) {
    current_ = MeasureRecord{};
    current_.type = tool_;
    current_.series = pane.series;
    current_.frame = pane.frame;
    current_.x[0] = float(ix);
    current_.y[0] = float(iy);
    current_.count = 1;
    pending_ = true;
    dragged_ = false;
    clicks_ = 1;
    // The hover point starts at the press, so the first frame's rubber band has zero length.
    hoverX_ = ix, hoverY_ = iy;
    hoverShown_ = true;
}

void MeasureEditor::addPoint(const PaneTarget& pane, double ix, double iy, double sx, double sy) {
    const int t = current_.type;
    // A second click finishes a line or arrow, for click-click use. Ellipse, rectangle and
    // freehand ignore extra presses because they finish on release.
    if (t == toolLength || t == toolArrow) return finishLine(pane, ix, iy);
    if (t == toolEllipse || t == toolRect || t == toolFreehand) return;
    // Clicking within kCloseDistancePx of the first point closes a polygon once it has 3 points.
    // An open polygon ends with a click near its last point once it has 2. The closing click adds
    // no point.
    if (t == toolClosedPolygon && current_.count >= 3 &&
        screenDistance(pane, current_, 0, sx, sy) <= kCloseDistancePx)
        return store(pane);
    if (t == toolOpenPolygon && current_.count >= 2 &&
        screenDistance(pane, current_, current_.count - 1, sx, sy) <= kCloseDistancePx)
        return store(pane);
    // At the cap no point is added, and clickFinishes then stores the polygon.
    if (current_.count < kPolygonMaxPoints) {
        current_.x[current_.count] = float(ix);
        current_.y[current_.count] = float(iy);
        ++current_.count;
        ++clicks_;
    }
    if (clickFinishes(t, current_.count)) store(pane);
}

void MeasureEditor::finishLine(const PaneTarget& pane, double ix, double iy) {
    current_.x[1] = float(ix);
    current_.y[1] = float(iy);
    current_.count = 2;
    // Pending is cleared before the length check, so a line shorter than kMinLengthMm is dropped
    // rather than left pending. An arrow's label is its length.
    pending_ = false;
    current_.value = pathLengthMm(*pane.image, current_);
    if (current_.value < kMinLengthMm) return;
    if (current_.type == toolArrow) setLabel(current_, formatted(lookupText("measMm"), current_.value));
    records_.push_back(current_);
}

void MeasureEditor::finishBox(const PaneTarget& pane, double ix, double iy) {
    pending_ = false;
    // A release at the press point makes no box and discards it. Otherwise the corners are sorted
    // so that x[0] ≤ x[1] and y[0] ≤ y[1].
    if (float(ix) == current_.x[0] && float(iy) == current_.y[0]) return;
    const float x0 = current_.x[0], y0 = current_.y[0];
    current_.x[0] = std::min(x0, float(ix)), current_.x[1] = std::max(x0, float(ix));
    current_.y[0] = std::min(y0, float(iy)), current_.y[1] = std::max(y0, float(iy));
    current_.count = 2;
    computeResult(*pane.image, current_);
    records_.push_back(current_);
}

void MeasureEditor::store(const PaneTarget& pane) {
    pending_ = false;
    // Dereferences pane.image; every path that reaches this has already checked it.
    computeResult(*pane.image, current_);
    records_.push_back(current_);
}

void MeasureEditor::move(const PaneTarget& pane, double ix, double iy) {
    if (!pending_ || !pane.image) return;
    // Dragging past the image edge keeps the point on the edge.
    clampToImage(*pane.image, ix, iy);
    hoverX_ = ix, hoverY_ = iy;
    hoverShown_ = true;
    const int t = current_.type;
    if (t == toolLength || t == toolArrow || t == toolEllipse || t == toolRect) {
        current_.x[1] = float(ix);
        current_.y[1] = float(iy);
        current_.count = 2;
        // dragged_ tells release that the mouse moved, so a line is finished by the drag. Without
        // a drag, it waits for a second click.
        dragged_ = true;
    } else if (t == toolFreehand && current_.count < kMeasureMaxPoints) {
        const int last = current_.count - 1;
        // A freehand point is added only when the mouse has moved more than kFreehandStepPx image
        // pixels from the last point, and the length is updated each time.
        if (std::hypot(ix - current_.x[last], iy - current_.y[last]) > kFreehandStepPx) {
            current_.x[current_.count] = float(ix);
            current_.y[current_.count] = float(iy);
            ++current_.count;
            current_.value = pathLengthMm(*pane.image, current_);
        }
    }
}

void MeasureEditor::release(const PaneTarget& pane, double ix, double iy) {
    if (!pending_ || !pane.image) return;
    clampToImage(*pane.image, ix, iy);
    const int t = current_.type;
    if ((t == toolLength || t == toolArrow) && dragged_) {
        finishLine(pane, ix, iy);
    } else if (t == toolEllipse || t == toolRect) {
        finishBox(pane, ix, iy);
    } else if (t == toolFreehand) {
        // A freehand stroke with only its press point is discarded.
        if (current_.count >= 2)
            store(pane);
        else
            pending_ = false;
    }
}

void MeasureEditor::finishPolygon(const PaneTarget& pane) {
    if (!pending_ || !pane.image) return;
    // A closed polygon needs at least 3 points and an open one at least 2.
    if ((current_.type == toolClosedPolygon && current_.count > 2) ||
        (current_.type == toolOpenPolygon && current_.count > 1))
        store(pane);
}

void MeasureEditor::backspace(const PaneTarget& pane) {
    // While a polygon is being built, Backspace removes its last point, or cancels it when only
    // one is left. Otherwise it removes the newest record on this image.
    if (pending_ && isPolygon(current_.type)) {
        if (current_.count <= 1)
            pending_ = false;
        else
            --current_.count;
        return;
    }
    removeNewest(pane);
}

void MeasureEditor::escape(const PaneTarget& pane) {
    // The first Escape cancels the record in progress. Only when nothing is pending does it remove
    // the newest record on this image.
    if (!cancel()) removeNewest(pane);
}

bool MeasureEditor::cancel() {
    const bool was = pending_;
    pending_ = false;
    return was;
}

void MeasureEditor::deleteAll() {
    cancel();
    records_.clear();
}

void MeasureEditor::addText(const PaneTarget& pane, double ix, double iy, std::u16string_view text) {
    // The text is cut to kTextMaxChars before leading spaces are trimmed; all-space text adds
    // nothing.
    text = text.substr(0, kTextMaxChars);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    if (text.empty()) return;
    MeasureRecord rec;
    rec.type = toolText;
    rec.series = pane.series;
    rec.frame = pane.frame;
    rec.x[0] = float(ix);
    rec.y[0] = float(iy);
    rec.count = 1;
    std::copy(text.begin(), text.end(), rec.label);
    records_.push_back(rec);
}

void MeasureEditor::clearForLoad() { deleteAll(); }

bool MeasureEditor::polygonPending() const { return pending_ && isPolygon(current_.type); }

void MeasureEditor::eraseNearest(const PaneTarget& pane, double sx, double sy) {
    if (!pane.toScreen) return;
    // Picks the record owning the point closest to the press within kEraserReachPx screen pixels.
    // Because the test is strict, a tie keeps the earlier record.
    double best = kEraserReachPx;
    auto found = records_.end();
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (!showsImage(*it, pane)) continue;
        for (int i = 0; i < std::min(it->count, kMeasureMaxPoints); ++i) {
            const double d = screenDistance(pane, *it, i, sx, sy);
            if (d < best) best = d, found = it;
        }
    }
    if (found != records_.end()) records_.erase(found);
}

void MeasureEditor::removeNewest(const PaneTarget& pane) {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (showsImage(*it, pane)) {
            // next(it).base() turns the reverse iterator into a forward iterator to the same
            // element.
            records_.erase(std::next(it).base());
            return;
        }
}

} // namespace vel
