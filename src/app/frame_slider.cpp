/*
 * Implements a self-painted vertical slider over frame numbers 1 to range. The up and down buttons
 * step by one, the track maps a y position linearly to a value, and the wheel and keys step by
 * notches, pages or to the ends. Every user path goes through userSet, which clamps and calls
 * onUserChange only when the value really changes; setRange and setValue without notify stay
 * silent. The geometry is recomputed from the current size on each call, so hit testing and
 * painting agree after a resize, and painting follows the theme's sliderStyle.
 */
#include "app/frame_slider.h"

#include "load/text_table.h"
#include "ui/fonts.h"
#include "ui/toolbar_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// The track starts 48 px down, below the up button that spans 6 to 32.
constexpr int kTrackTop = 48;
// Clicks this far past either end still count as the track, and valueAtY clamps them to the first
// or last frame.
constexpr int kTrackZoneMargin = 14;
// One wheel notch in angleDelta units.
constexpr int kWheelStep = 120;
constexpr double kDragScale = 1.08;
constexpr int kTickAlpha = 0x99;
constexpr int kMinorTickAlpha = 0x80;

// Values of Theme::sliderStyle; any other value paints like halo through the default branches.
enum SliderStyle { pill = 0, disc = 1, ruler = 2, halo = 3 };

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QString ofRange(int range) {
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(lookupText("frameOf"))).arg(range);
}

} // namespace

FrameSlider::FrameSlider(const Theme& theme, QWidget* parent) : QWidget(parent), theme_(&theme) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(38, 200);
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&repeat_, &QTimer::timeout, this, &FrameSlider::repeatStep);
    // Follows theme changes applied anywhere, looking the theme up by the index the notifier
    // sends.
    connect(&themeNotifier(), &ThemeNotifier::applied, this, [this](int index) { setTheme(themeAt(index)); });
}

void FrameSlider::setTheme(const Theme& theme) {
    theme_ = &theme;
    update();
}

void FrameSlider::setRange(int range) {
    // A range of 0 or less becomes 1; a value past a shrunken range moves to its end, e.g. value
    // 50 with new range 30 becomes 30.
    range_ = std::max(range, 1);
    value_ = std::clamp(value_, 1, range_);
    update();
}

void FrameSlider::setValue(int value, bool notify) {
    const int clamped = std::clamp(value, 1, range_);
    // Stopping on an unchanged value keeps onUserChange from firing at the ends, e.g. pressing
    // down on the last frame.
    if (clamped == value_) return;
    value_ = clamped;
    update();
    if (notify && onUserChange) onUserChange(value_);
}

void FrameSlider::addValue(int delta) { userSet(value_ + delta); }

void FrameSlider::userSet(int value) { setValue(value, true); }

QRect FrameSlider::upButton() const { return QRect(3, 6, width() - 6, 26); }

// The down button sits just above the 32 px label strip at the bottom.
QRect FrameSlider::downButton() const { return QRect(3, height() - 60, width() - 6, 26); }

int FrameSlider::trackTop() const { return kTrackTop; }

// The track ends 16 px above the down button but never above its own top, so a very short widget
// gets a zero-length track.
int FrameSlider::trackBottom() const { return std::max(kTrackTop, downButton().top() - 16); }

double FrameSlider::yOfValue(int value) const {
    // With a single frame every value sits at the top rather than dividing by zero.
    if (range_ <= 1) return trackTop();
    // E.g. range 11 on a track from 48 to 148 puts value 6 at 48 + 5 × 100 / 10 = 98.
    return trackTop() + double(value - 1) * (trackBottom() - trackTop()) / (range_ - 1);
}

double FrameSlider::thumbY() const { return yOfValue(value_); }

int FrameSlider::valueAtY(double y) const {
    const int length = trackBottom() - trackTop();
    // A collapsed track cannot map a position, so the current value is kept.
    if (length <= 0) return value_;
    const double v = 1 + double(range_ - 1) * (y - trackTop()) / length;
    // Rounds to the nearest frame, then clamps; y 98 on the track above gives 1 + 10 × 50 / 100 =
    // 6.
    return int(std::clamp<double>(std::lround(v), 1, range_));
}

FrameSlider::Part FrameSlider::hitTest(QPoint pos) const {
    if (upButton().contains(pos)) return Part::Up;
    if (downButton().contains(pos)) return Part::Down;
    // The buttons are tested first, so they win over the track zone.
    if (pos.y() >= trackTop() - kTrackZoneMargin && pos.y() <= trackBottom() + kTrackZoneMargin)
        return Part::Track;
    return Part::None;
}

void FrameSlider::repeatStep() {
    // A tick with no button held stops the timer instead of stepping.
    if (held_ == Part::None) {
        repeat_.stop();
        return;
    }
    // The first repeat fires after kRepeatDelayMs from the press, and every later one after this
    // shorter interval.
    repeat_.setInterval(kRepeatIntervalMs);
    userSet(value_ + (held_ == Part::Up ? -1 : 1));
}

void FrameSlider::setHover(Part part) {
    if (part == hover_) return;
    hover_ = part;
    if (part == Part::Track)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void FrameSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPointF pos = e->position();
    const Part part = hitTest(pos.toPoint());
    if (part == Part::Up || part == Part::Down) {
        held_ = part;
        // Up steps toward frame 1 and down toward the end, matching the track's top-to-bottom
        // order.
        userSet(value_ + (part == Part::Up ? -1 : 1));
        repeat_.start(kRepeatDelayMs);
    } else if (part == Part::Track) {
        dragging_ = true;
        // A track press jumps to the frame under the cursor and starts a drag that mouseMoveEvent
        // continues.
        userSet(valueAtY(pos.y()));
    }
    update();
}

void FrameSlider::mouseMoveEvent(QMouseEvent* e) {
    setHover(hitTest(e->position().toPoint()));
    if (dragging_) userSet(valueAtY(e->position().y()));
}

void FrameSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Releasing the left button ends both auto-repeat and dragging, wherever the cursor is.
    repeat_.stop();
    held_ = Part::None;
    dragging_ = false;
    update();
}

void FrameSlider::wheelEvent(QWheelEvent* e) {
    // A notch away from the user is +120 and steps back one frame.
    wheelRemainder_ += e->angleDelta().y();
    // Integer division keeps the sign and the remainder carries over, so small touchpad deltas add
    // up; e.g. 60 then 90 gives one notch and leaves 30.
    const int notches = wheelRemainder_ / kWheelStep;
    wheelRemainder_ -= notches * kWheelStep;
    if (notches != 0) userSet(value_ - notches);
    e->accept();
}

void FrameSlider::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageUp:
        userSet(value_ - 10);
        break;
    case Qt::Key_PageDown:
        userSet(value_ + 10);
        break;
    case Qt::Key_Home:
        userSet(1);
        break;
    case Qt::Key_End:
        userSet(range_);
        break;
    case Qt::Key_Up:
        userSet(value_ - 1);
        break;
    case Qt::Key_Down:
        userSet(value_ + 1);
        break;
    default:
        // Unhandled keys go to QWidget, which ignores them so they pass to the parent.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void FrameSlider::leaveEvent(QEvent*) { setHover(Part::None); }

// Repaints so the focus ring drawn in paintEvent appears or disappears.
void FrameSlider::focusInEvent(QFocusEvent*) { update(); }

void FrameSlider::focusOutEvent(QFocusEvent*) { update(); }

void FrameSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), roleColor(*theme_, cPanel));
    p.fillRect(QRect(0, 0, 1, height()), roleColor(*theme_, cBorder));
    if (hasFocus()) {
        p.setPen(QPen(roleColor(*theme_, cAccent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    // Order matters: ticks go over the track, the thumb over both, and the labels last.
    paintButtons(p);
    paintTrack(p);
    paintTicks(p);
    paintThumb(p);
    paintLabels(p);
}

void FrameSlider::paintButtons(QPainter& p) const {
    for (const auto& [part, icon] :
         {std::pair{Part::Up, iconArrowUp}, std::pair{Part::Down, iconArrowDown}}) {
        const QRectF r = part == Part::Up ? upButton() : downButton();
        if (hover_ == part || held_ == part) {
            p.setPen(Qt::NoPen);
            p.setBrush(roleColor(*theme_, cHover));
            p.drawRoundedRect(r, 6, 6);
        }
        const QColor ink = roleColor(*theme_, hover_ == part ? cText : cDimText);
        drawIcon(p, icon, QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), ink, 2.0);
    }
}

void FrameSlider::paintTrack(QPainter& p) const {
    const int style = theme_->sliderStyle;
    // Bar width by style: disc 6, ruler a 1 px line, pill and halo 4.
    const double barWidth = style == disc ? 6 : style == ruler ? 1 : 4;
    const double c = width() / 2.0;
    auto bar = [&](double from, double to, ThemeRole role) {
        p.setPen(Qt::NoPen);
        p.setBrush(roleColor(*theme_, role));
        // The bar is never shorter than its width, so with the thumb at the top the filled part
        // still shows as a round dot.
        p.drawRoundedRect(QRectF(c - barWidth / 2, from, barWidth, std::max(to - from, barWidth)),
                          barWidth / 2, barWidth / 2);
    };
    bar(trackTop(), trackBottom(), cBorder);
    // The ruler style has no filled part; the others fill from the top down to the thumb.
    if (style != ruler) bar(trackTop(), thumbY(), cAccent);
}

void FrameSlider::paintTicks(QPainter& p) const {
    const double c = width() / 2.0;
    const QColor ink = roleColor(*theme_, cDimText);
    const double spacing = range_ > 1 ? double(trackBottom() - trackTop()) / (range_ - 1) : 0;
    auto tick = [&](int value, double x, double length, int alpha) {
        p.setPen(QPen(withAlpha(ink, alpha), 1));
        const double y = yOfValue(value);
        p.drawLine(QPointF(x, y), QPointF(x + length, y));
    };
    if (theme_->sliderStyle == ruler) {
        // Minor ticks only where they stay apart; multiples of 5 stand out as middle ticks.
        const int step = spacing >= 3 ? 1 : 5;
        // From 1 the loop jumps straight to step, so with step 5 it visits 1, 5, 10, 15 rather
        // than 1, 6, 11.
        for (int i = 1; i <= range_; i = (i == 1 && step > 1) ? step : i + step) {
            const bool major = i == 1 || i % 10 == 0;
            // Frame 1 and multiples of 10 get 18 px ticks, other multiples of 5 get 12, and the
            // rest get 8.
            const double length = major ? 18 : i % 5 == 0 ? 12 : 8;
            tick(i, c - length / 2, length, major ? kTickAlpha : kMinorTickAlpha);
        }
        return;
    }
    const double x = theme_->sliderStyle == disc ? c - 12 : c + 5;
    // Ticks at 1, 10, 20, 30 and so on, left of centre for disc and right of it otherwise.
    for (int i = 1; i <= range_; i = i == 1 ? 10 : i + 10) tick(i, x, 5, kTickAlpha);
}

void FrameSlider::paintThumb(QPainter& p) const {
    const Theme& t = *theme_;
    const double c = width() / 2.0, y = thumbY();
    p.save();
    // While dragging, the thumb is scaled about its own centre so it grows in place.
    if (dragging_) {
        p.translate(c, y);
        p.scale(kDragScale, kDragScale);
        p.translate(-c, -y);
    }
    p.setPen(Qt::NoPen);
    const QString text = QString::number(value_);
    const QFont valueFont = monoFont(10.5, QFont::Bold);
    switch (t.sliderStyle) {
    case pill: {
        // The pill widens with the number of digits but never gets narrower than 28 px.
        const double w = std::max(QFontMetricsF(valueFont).horizontalAdvance(text) + 8, 28.0);
        const QRectF r(c - w / 2, y - 10, w, 20);
        p.setBrush(QColor(0, 0, 0, 0x55));
        p.drawRoundedRect(r.translated(0, 1.5), 10, 10);
        p.setBrush(roleColor(t, cAccent));
        p.drawRoundedRect(r, 10, 10);
        p.setFont(valueFont);
        p.setPen(roleColor(t, cOnAccent));
        p.drawText(r, Qt::AlignCenter, text);
        break;
    }
    case disc:
        p.setPen(QPen(roleColor(t, cAccent), 3));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(c, y), 9, 9);
        break;
    case ruler: {
        const double left = c - 15;
        p.setBrush(roleColor(t, cAccent));
        p.drawRect(QRectF(left, y - 1, 30, 2));
        p.drawPolygon(QPolygonF({QPointF(left - 2, y - 6), QPointF(left + 5, y), QPointF(left - 2, y + 6)}));
        break;
    }
    default: {
        // The halo disc is smaller on narrow widgets, and its outer ring is 8 px wider.
        const double d = width() < 40 ? 22 : 26;
        p.setBrush(roleColor(t, cPressedFill));
        p.drawEllipse(QPointF(c, y), (d + 8) / 2, (d + 8) / 2);
        p.setBrush(roleColor(t, cAccent));
        p.drawEllipse(QPointF(c, y), d / 2, d / 2);
        p.setFont(valueFont);
        p.setPen(roleColor(t, cOnAccent));
        p.drawText(QRectF(c - d / 2, y - d / 2, d, d), Qt::AlignCenter, text);
        break;
    }
    }
    p.restore();
}

void FrameSlider::paintLabels(QPainter& p) const {
    const QRectF strip(0, height() - 32, width(), 28);
    // Disc and ruler thumbs carry no number, so for them the strip shows the value above the range
    // text; other styles show only the range text.
    const bool withValue = theme_->sliderStyle == disc || theme_->sliderStyle == ruler;
    p.setFont(interfaceFont(9.5));
    p.setPen(roleColor(*theme_, cDimText));
    if (!withValue) {
        p.drawText(strip, Qt::AlignCenter, ofRange(range_));
        return;
    }
    const QRectF upper(strip.x(), strip.y(), strip.width(), strip.height() / 2);
    p.drawText(upper.translated(0, upper.height()), Qt::AlignCenter, ofRange(range_));
    p.setFont(monoFont(11.5, QFont::Bold));
    p.setPen(roleColor(*theme_, cText));
    p.drawText(upper, Qt::AlignCenter, QString::number(value_));
}

} // namespace vel
