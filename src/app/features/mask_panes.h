#pragma once
// The mask in the main window's panes: the context the mask commands work in, and the edit mode's
// input. While editing, the left button paints, erases or fills where the pointer is instead of
// running the current tool, and the brush outline follows the pointer.

#include "volume/ui/mask_editing.h"

#include <QObject>
#include <QPoint>

namespace vel {

class FeatureWindow;
struct VolumeWindows;

// The shared volume, the volume series of the active pane, the main window's window and status line.
MaskCommandContext maskCommandContext(FeatureWindow& w, VolumeWindows& vw);

// "Регион: N вокс." with the mask's count.
QString maskCountStatus(VolumeWindows& vw);
// The status text counting a mask of `voxels` voxels.
QString maskCountText(uint64_t voxels);

// Watches the viewport widget; takes the left button's press, drags and release while edit mode is
// on, and lets every other event through to the main window.
class MaskPaneInput final : public QObject {
  public:
    MaskPaneInput(FeatureWindow& window, VolumeWindows& windows);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    bool press(QPoint pos);
    void hover(QPoint pos);
    // One brush application or the armed flood at `pos`; true when the mask changed.
    bool editAt(QPoint pos);

    FeatureWindow& window_;
    VolumeWindows& windows_;
    bool stroke_ = false; // a left-button stroke that began in edit mode
};

} // namespace vel
