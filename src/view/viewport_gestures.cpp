/*
 * Turns press, move, release and wheel events into changes of a ViewState, plus a GestureOutcome
 * that tells the caller what to refresh. Press records which buttons are held and where the press
 * happened. Move applies each held button's drag: the left button follows the current tool, the
 * middle button always windows, and the right button zooms once it leaves the click tolerance.
 * Release clears the button and decides whether a right press was a click. Movement smaller than a
 * browse step or a wheel notch carries over between calls in accumulators.
 */
#include "view/viewport_gestures.h"

#include "view/measure_record.h"

#include <cstdlib>

namespace vel {

GestureOutcome ViewportGestures::press(ViewState& vs, const SeriesList&, int width, int height, MouseButton b,
                                       int x, int y) {
    GestureOutcome out;
    lastX_ = pressX_ = x;
    lastY_ = pressY_ = y;
    if (b == MouseButton::Left) {
        // Only a left press changes the active pane, and a negative hit result keeps the current
        // one.
        int pane = hitTestPane(vs.layout, Rect{0, 0, width, height}, x, y);
        if (pane >= 0 && pane != vs.activePane) {
            vs.activePane = pane;
            out.repaint = out.frameChanged = true;
        }
        left_ = true;
        // Each new left press starts browsing from zero, so leftover pixels from an earlier drag
        // cannot step a frame.
        browseAccum_ = 0;
    } else if (b == MouseButton::Middle) {
        middle_ = true;
    } else {
        right_ = true;
        rightDragging_ = false;
    }
    return out;
}

GestureOutcome ViewportGestures::move(ViewState& vs, const SeriesList& list, int x, int y, bool ctrl,
                                      int64_t nowMs) {
    GestureOutcome out;
    int dx = x - lastX_, dy = y - lastY_;
    lastX_ = x;
    lastY_ = y;
    if (left_) {
        switch (vs.tool) {
        case toolBrowse:
            // Example: a 30-pixel upward drag makes the accumulator 30. That steps two frames
            // forward (30 to 18 to 6) and keeps 6 for the next move.
            browseAccum_ -= dy; // upward movement counts positive
            while (browseAccum_ >= kBrowseStep) {
                browseAccum_ -= kBrowseStep;
                out.frameChanged |= stepFrame(vs, list, 1);
            }
            while (browseAccum_ <= -kBrowseStep) {
                browseAccum_ += kBrowseStep;
                out.frameChanged |= stepFrame(vs, list, -1);
            }
            out.repaint = out.frameChanged;
            break;
        case toolWindowLevel:
            windowDrag(vs, dx, dy), out.repaint = true;
            break;
        case toolZoom:
            zoomDrag(vs, dy), out.repaint = true;
            break;
        case toolPan:
            panDrag(vs, dx, dy), out.repaint = true;
            break;
        default:
            break;
        }
    }
    if (middle_) {
        windowDrag(vs, dx, dy);
        out.repaint = true;
    }
    if (right_) {
        // Once the distance from the press exceeds 6 pixels, the right button keeps zooming for
        // the rest of the press, even if the pointer comes back.
        if (!rightDragging_ && std::abs(x - pressX_) + std::abs(y - pressY_) > kClickTolerance)
            rightDragging_ = true;
        if (rightDragging_) {
            zoomDrag(vs, dy);
            out.repaint = true;
        }
    }
    // Ctrl motion with no button held goes to presetMotion_, whose signed step count cycles the
    // window presets one by one.
    if (ctrl && !left_ && !middle_ && !right_) {
        int steps = presetMotion_.move(x, nowMs);
        for (; steps > 0; --steps) cyclePreset(vs, 1), out.repaint = true;
        for (; steps < 0; ++steps) cyclePreset(vs, -1), out.repaint = true;
    }
    return out;
}

GestureOutcome ViewportGestures::release(MouseButton b, int x, int y) {
    GestureOutcome out;
    if (b == MouseButton::Left) left_ = false;
    if (b == MouseButton::Middle) middle_ = false;
    if (b == MouseButton::Right && right_) {
        right_ = false;
        // The menu opens only when the press never became a drag and ended within the tolerance. A
        // right release that press never recorded yields nothing.
        out.contextMenu = !rightDragging_ && std::abs(x - pressX_) + std::abs(y - pressY_) <= kClickTolerance;
        rightDragging_ = false;
    }
    return out;
}

GestureOutcome ViewportGestures::wheel(ViewState& vs, const SeriesList& list, int angleDelta, bool ctrl) {
    GestureOutcome out;
    // High-resolution wheels and touchpads send fractions of a notch: whole notches act, the rest waits.
    wheelAccum_ += angleDelta;
    const int notches = wheelAccum_ / kWheelNotch;
    wheelAccum_ -= notches * kWheelNotch;
    // Integer division truncates toward zero. Example: 180 gives 1 notch with 60 kept, and dir
    // becomes -1. An accumulated -180 gives -1 notch with -60 kept, and dir becomes +1.
    const int dir = notches > 0 ? -1 : 1; // towards the user: next
    for (int i = 0; i < std::abs(notches); ++i) {
        if (ctrl) {
            cyclePreset(vs, dir);
            out.repaint = true;
        } else if (stepFrame(vs, list, dir)) {
            out.frameChanged = out.repaint = true;
        }
    }
    return out;
}

} // namespace vel
