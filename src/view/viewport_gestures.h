#pragma once
// The viewport's mouse table as a state machine over the pane model: which pane a press
// activates, browse/window/zoom/pan drags, the right-button click-or-drag rule, the wheel and the
// Ctrl gestures for window presets. No window system inside; coordinates are viewport pixels.

#include "ui/window_presets.h"
#include "view/pane_geometry.h"

#include <cstdint>

namespace vel {

enum class MouseButton { Left, Middle, Right };

struct GestureOutcome {
    bool repaint = false;
    bool frameChanged = false; // the frame slider and shell need a refresh
    bool contextMenu = false;  // right click released without a drag
};

class ViewportGestures {
  public:
    static constexpr int kBrowseStep = 12;    // pixels of vertical drag per frame
    static constexpr int kClickTolerance = 6; // |dx| + |dy| of a right click
    static constexpr int kWheelNotch = 120;   // wheel angle units of one notch

    GestureOutcome press(ViewState& vs, const SeriesList& list, int width, int height, MouseButton b, int x,
                         int y);
    GestureOutcome move(ViewState& vs, const SeriesList& list, int x, int y, bool ctrl, int64_t nowMs);
    GestureOutcome release(MouseButton b, int x, int y);
    // angleDelta > 0 is away from the user.
    GestureOutcome wheel(ViewState& vs, const SeriesList& list, int angleDelta, bool ctrl);

  private:
    bool left_ = false, middle_ = false, right_ = false;
    bool rightDragging_ = false;
    int pressX_ = 0, pressY_ = 0;
    int lastX_ = 0, lastY_ = 0;
    int browseAccum_ = 0;
    int wheelAccum_ = 0; // wheel angle not yet worth a notch
    PresetMotion presetMotion_;
};

} // namespace vel
