// Mouse and keys of the MPR window: the cursor and the brush, the measuring tools, the wheel and
// the window presets.

#include "volume/ui/mpr_window.h"

#include "volume/mask_fill.h"
#include "volume/ui/volume_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// Each +/- key press changes the brush radius by two voxels.
constexpr int kRadiusStep = 2;
// How far, in each of center and width, the window may differ from a preset and still count as on
// it.
constexpr float kPresetTolerance = 0.5f;
// Labels are cut to 63 UTF-16 units before conversion; the UTF-8 string can be longer in bytes.
constexpr size_t kLabelChars = 63;

// format must take exactly one double conversion.
QString label(const char* format, double value) { return QString::asprintf(format, value); }

std::string labelText(const QString& s) { return s.left(int(kLabelChars)).toStdString(); }

// The first preset within half a unit of the window in both values; -1 for none.
int nearPreset(float center, float width) {
    for (int i = 0; i < kPresetCount; ++i)
        if (std::fabs(kWindowPresets[i].center - center) <= kPresetTolerance &&
            std::fabs(kWindowPresets[i].width - width) <= kPresetTolerance)
            return i;
    return -1;
}

} // namespace

// The pane is chosen from x alone. A zero-width image rect, such as an empty volume or a collapsed
// pane, leaves the cursor unchanged.
void MprWindow::moveCursorTo(QPoint pos) {
    const MprPlane plane = paneAt(pos.x());
    const PixelRect r = imageRect(plane);
    if (r.width <= 0) return;
    mprCursorFromPoint(state_.volume, plane, r, pos.x(), pos.y(), state_.mprView.cursor);
    // With the brush on, every cursor move paints a sphere of brushRadius at the new voxel,
    // writing 0 with the eraser and 1 otherwise. The host is notified only when paintSphere
    // reports a change.
    if (state_.brush.brushOn) {
        const int32_t* c = state_.mprView.cursor;
        if (paintSphere(state_.mask, state_.volume, c[0], c[1], c[2], state_.brush.brushRadius,
                        state_.brush.eraserOn ? 0 : 1))
            afterMaskChange();
    }
    update();
}

void MprWindow::mousePressEvent(QMouseEvent* e) {
    // Only the left button acts, and only once voxels are loaded.
    if (e->button() != Qt::LeftButton || !state_.volume.hasVoxels()) return;
    if (measureOn_) return measurePress(e->position().toPoint());
    // One step of undo for the whole stroke.
    if (state_.brush.brushOn) state_.maskHistory.record(state_.mask);
    moveCursorTo(e->position().toPoint());
}

void MprWindow::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const bool hoverShown = state_.brush.brushOn && !measureOn_;
    hover_ = pos;
    // Ctrl-motion with no button held steps presets. presetMotion_ turns horizontal movement over
    // time into a signed step count, and each step moves one preset in that direction. The cursor
    // is not touched.
    if ((e->modifiers() & Qt::ControlModifier) && !(e->buttons() & Qt::LeftButton)) {
        const int steps = presetMotion_.move(pos.x(), clock_.elapsed());
        for (int i = 0; i < std::abs(steps); ++i) stepPreset(steps > 0 ? 1 : -1);
        return;
    }
    if (!state_.volume.hasVoxels()) return;
    if (e->buttons() & Qt::LeftButton) {
        if (measureOn_)
            measureMove(pos);
        else
            moveCursorTo(pos);
    } else if (hoverShown) {
        // Without a button, only the brush outline needs a repaint.
        update(paneArea());
    }
}

void MprWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && measureOn_ && state_.volume.hasVoxels())
        measureRelease(e->position().toPoint());
}

void MprWindow::leaveEvent(QEvent*) {
    // (-1, -1) marks the pointer as outside, which hides the hover outline.
    hover_ = {-1, -1};
    update(paneArea());
}

void MprWindow::measurePress(QPoint pos) {
    // An angle takes three clicks: the first two are stored, and the third completes it. The pane
    // and rect are fixed at the first click, so later clicks are measured as fractions of that
    // pane's rect.
    if (tool_ == MprTool::angle) {
        if (drag_.angleClicks == 0) {
            drag_.pane = paneAt(pos.x());
            drag_.rect = imageRect(drag_.pane);
        }
        const FracPoint f = fractionOf(drag_.rect, pos.x(), pos.y());
        if (drag_.angleClicks < 2) {
            drag_.angle[drag_.angleClicks++] = f;
            return;
        }
        drag_.current = f;
        finishAngle();
        return;
    }
    // Other tools start a fresh drag at each press.
    drag_ = {};
    drag_.pane = paneAt(pos.x());
    drag_.rect = imageRect(drag_.pane);
    drag_.start = drag_.current = fractionOf(drag_.rect, pos.x(), pos.y());
    // A probe completes on the press with a single point; it shows "—" when mprProbeHu yields no
    // value.
    if (tool_ == MprTool::probe) {
        MprMeasurement m{drag_.pane, tool_, {drag_.start}, 1, {}};
        const std::optional<float> hu =
            mprProbeHu(state_.volume, drag_.pane, state_.mprView.cursor, drag_.start);
        const QString text = hu ? label("%.0f HU", *hu) : QStringLiteral("—");
        m.label = labelText(text);
        storeMeasurement(m, text);
        return;
    }
    // Length, ellipse and rectangle tools finish on release.
    drag_.active = true;
}

void MprWindow::measureMove(QPoint pos) {
    if (!drag_.active) return;
    drag_.current = fractionOf(drag_.rect, pos.x(), pos.y());
    update();
}

void MprWindow::measureRelease(QPoint pos) {
    if (!drag_.active) return;
    drag_.current = fractionOf(drag_.rect, pos.x(), pos.y());
    drag_.active = false;
    const int32_t* c = state_.mprView.cursor;
    MprMeasurement m{drag_.pane, tool_, {drag_.start, drag_.current}, 2, {}};
    if (tool_ == MprTool::length) {
        const double mm = mprLengthMm(state_.volume, drag_.pane, c, drag_.start, drag_.current);
        // Lengths below kMinLengthMm, such as a click without movement, are dropped without
        // status; the drag still ends.
        if (mm >= kMinLengthMm) {
            m.label = labelText(formatText("measMm", mm));
            storeMeasurement(m, formatText("mprLengthSt", mm));
        }
    } else {
        // Only the ellipse and rectangle tools reach here while active; the flag picks the
        // ellipse.
        const MprAreaResult a = mprAreaResult(state_.volume, drag_.pane, c, drag_.rect, drag_.start,
                                              drag_.current, tool_ == MprTool::ellipse);
        if (a.areaMm2 >= kMinAreaMm2) {
            m.label = labelText(formatText("mprAreaLbl", a.areaMm2, a.meanHu));
            storeMeasurement(m, formatText("mprAreaSt", a.areaMm2, a.meanHu));
        }
    }
    update();
}

void MprWindow::finishAngle() {
    const double deg = mprAngleDegrees(state_.volume, drag_.pane, state_.mprView.cursor, drag_.angle[0],
                                       drag_.angle[1], drag_.current);
    MprMeasurement m{drag_.pane, MprTool::angle, {drag_.angle[0], drag_.angle[1], drag_.current}, 3, {}};
    m.label = labelText(label("%.1f°", deg));
    // The drag is reset before storing, so the next click starts a new angle.
    drag_ = {};
    storeMeasurement(m, label("∠ = %.1f°", deg));
}

void MprWindow::storeMeasurement(MprMeasurement m, const QString& status) {
    measurements_.push_back(std::move(m));
    setStatus(status);
    update();
}

void MprWindow::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    if (dy == 0) return;
    // A positive delta means the wheel turned away from the user, giving dir -1.
    const int dir = dy > 0 ? -1 : 1; // away from the user: previous slice / preset
    if (e->modifiers() & Qt::ControlModifier) {
        stepPreset(dir);
        return;
    }
    if (!state_.volume.hasVoxels()) return;
    // Only the axial index (z) moves, clamped to [0, sizeZ - 1].
    int32_t& cz = state_.mprView.cursor[2];
    cz = std::clamp(cz + dir, 0, state_.volume.sizeZ - 1);
    update();
}

void MprWindow::stepPreset(int dir) {
    const int current = nearPreset(state_.mprView.windowCenter, state_.mprView.windowWidth);
    // When no preset matches, forward goes to the first and back to the last. Otherwise it wraps:
    // with six presets, current 5 and dir +1 give (5 + 1 + 6) % 6 = 0, and current 0 and dir -1
    // give 5.
    setPreset(current < 0 ? (dir > 0 ? 0 : kPresetCount - 1) : (current + dir + kPresetCount) % kPresetCount);
}

void MprWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_B:
        toggleBrush();
        return;
    case Qt::Key_E:
        // E switches the eraser only while the brush is on.
        if (state_.brush.brushOn) toggleEraser();
        return;
    case Qt::Key_F:
        flood(lastFlood_);
        return;
    case Qt::Key_Z:
        // Z acts only with Ctrl, as undo.
        if (e->modifiers() & Qt::ControlModifier) undoMaskEdit();
        return;
    case Qt::Key_Plus:
    // Equal covers the unshifted plus key, and Underscore covers the shifted minus key.
    case Qt::Key_Equal:
        setRadius(state_.brush.brushRadius + kRadiusStep);
        return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        setRadius(state_.brush.brushRadius - kRadiusStep);
        return;
    default:
        // Other keys go to QWidget's default handling.
        QWidget::keyPressEvent(e);
    }
}

} // namespace vel
