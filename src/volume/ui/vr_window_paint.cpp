// The 3D window's frame: the ray-cast image (reduced while moving, made in bands once the input
// rests), the CFD geometry, the orientation cube, the head-up display and the measurements.

#include "volume/ui/volume_text.h"
#include "volume/ui/vr_window.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel {
namespace {

// A full-resolution band takes about this long, so input waits no longer between bands.
constexpr double kBandSeconds = 0.05;
const QColor kMeasureGreen(0, 200, 0);
const QColor kBuildingText(170, 176, 186);

// Sizes are set in pixels, so text keeps the same size in the frame whatever the screen's point
// scaling.
QFont pixelFont(const char* family, int px, bool bold = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// A visible face of the orientation cube: its projected outline, how directly it faces the viewer,
// and which axis and sign it lies on.
struct CubeFace {
    QPolygon quad;
    float facing = 0; // v . normal
    int axis = 0, sign = 1;
};

// Letters and the standard view a click on each face selects, per axis and sign (- then +).
constexpr const char* kFaceLetters[3][2] = {{"R", "L"}, {"A", "P"}, {"I", "S"}};
// Standard view index selected by a click on each face, indexed as kFaceLetters; for example the
// minus face of axis 0, "R", selects view 3.
constexpr int kFaceViews[3][2] = {{3, 2}, {0, 1}, {5, 4}};

// v is the reversed camera forward tilted by 0.42 right and 0.52 up, so the cube is drawn from
// slightly off the view direction. r2 and u2 complete an orthonormal screen basis, with u2 flipped
// to agree with the camera's up. Faces are projected orthographically around centre at b pixels
// per cube unit, with screen y inverted.
std::vector<CubeFace> cubeFaces(const VrCamera& cam, QPoint centre, int b) {
    const Vec3 right = cam.right();
    const Vec3 v = normalize(scale(add(add(cam.forward, scale(right, 0.42f)), scale(cam.up, 0.52f)), -1));
    const Vec3 r2 = normalize(sub(right, scale(v, dot(right, v))));
    Vec3 u2 = cross(v, r2);
    if (dot(u2, cam.up) < 0) u2 = scale(u2, -1);
    auto project = [&](const Vec3& c) {
        return QPoint(centre.x() + int(std::lround(dot(r2, c) * float(b))),
                      centre.y() - int(std::lround(dot(u2, c) * float(b))));
    };
    std::vector<CubeFace> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            Vec3 n{0, 0, 0};
            n[size_t(axis)] = float(sign);
            const float facing = dot(v, n);
            // Faces at or below 0.12 are turned away or nearly edge-on and are skipped; opposite
            // faces of an axis have opposite facing, so at most one per axis and three in all
            // survive.
            if (facing <= 0.12f) continue;
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            CubeFace f;
            f.facing = facing;
            f.axis = axis;
            f.sign = sign;
            for (const auto& c : corners) {
                Vec3 p{0, 0, 0};
                // The cube is unit-sized and centred on the origin, so each face lies at ±0.5 on
                // its axis.
                p[size_t(axis)] = sign > 0 ? 0.5f : -0.5f;
                p[size_t(a1)] = c[0] - 0.5f;
                p[size_t(a2)] = c[1] - 0.5f;
                f.quad << project(p);
            }
            faces.push_back(f);
        }
    // Ascending by facing, so the most head-on face is last: it is painted on top, drawCube treats
    // it as front, and cubeViewAt tests it first.
    std::sort(faces.begin(), faces.end(),
              [](const CubeFace& a, const CubeFace& b) { return a.facing < b.facing; });
    return faces;
}

QString modeName(int mode) {
    // Modes 1 and 2 share the MIP label, and any mode not listed, including 0, reads as WL.
    switch (mode) {
    case 1:
    case 2:
        return QStringLiteral("MIP");
    case 3:
        return QStringLiteral("MinIP");
    case 4:
        return QStringLiteral("X-Ray");
    case 5:
        return QStringLiteral("ISO");
    default:
        return QStringLiteral("WL");
    }
}

} // namespace

RenderConstants VrWindow::constants(int width, int height) const {
    return makeRenderConstants(settings_, camera_, volume_, transfer_, slice_, width, height);
}

void VrWindow::sceneChanged() {
    // The version is part of every frame key, so bumping it makes cached fast and full frames miss
    // and be rendered again.
    ++sceneVersion_;
    moved();
}

void VrWindow::geometryChanged() {
    sceneChanged();
    update();
}

void VrWindow::refreshRegionForFrame() {
    // When the region mask changes, the renderer is told and the scene version bumped; the
    // automatic region setting is reapplied on every frame from the mask's count.
    if (refreshRegion(volume_, mask_)) {
        if (renderer_) renderer_->regionChanged();
        ++sceneVersion_;
    }
    applyAutoRegion(settings_, mask_.count);
}

namespace {
// The key is the raw bytes of the render constants followed by width, height and scene version, so
// two frames are reused only when all of these match.
QByteArray frameKey(const RenderConstants& k, QSize size, int version) {
    QByteArray key(reinterpret_cast<const char*>(&k), sizeof k);
    const int extra[3] = {size.width(), size.height(), version};
    key.append(reinterpret_cast<const char*>(extra), sizeof extra);
    return key;
}
} // namespace

void VrWindow::drawLiveFrame(QPainter& p, const QRect& area) {
    refreshRegionForFrame();
    const QByteArray key = frameKey(constants(area.width(), area.height()), area.size(), sceneVersion_);
    // A completed full-resolution frame for the same key is drawn as is, with no reduced render.
    if (fullKey_ == key && fullRows_ >= full_.height() && !full_.isNull()) {
        p.drawImage(area.topLeft(), full_);
        return;
    }
    if (fastKey_ != key || fast_.isNull()) {
        int w, h;
        // adaptive_ picks the reduced size, and the measured time is fed back so the next size can
        // follow how long this one took.
        adaptive_.size(area.width(), area.height(), w, h);
        QElapsedTimer clock;
        clock.start();
        const double scale = adaptive_.scale();
        fast_ = renderer_->render(constants(w, h), w, h);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        adaptive_.frameDone(seconds, scale);
        // Cost follows the pixels: a full row costs the reduced rows' time per pixel times its width.
        secondsPerRow_ = seconds / double(h) * double(area.width()) / double(std::max(1, w));
        fastKey_ = key;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The reduced image is stretched over the whole area with smoothing.
    p.drawImage(area, fast_);
    p.restore();
    const bool moving = lastMove_.isValid() && lastMove_.elapsed() < kRestMs;
    // Refinement starts only once input has rested and no rotation, rest or refine timer is
    // already running.
    if (!moving && !rotateTimer_.isActive() && !refineTimer_.isActive() && !restTimer_.isActive())
        refineTimer_.start(0);
}

bool VrWindow::showsFullFrame() const {
    const QRect area = renderArea();
    // True only when the full frame is complete and its key still matches the current view and
    // scene.
    return !full_.isNull() && fullRows_ >= full_.height() &&
           fullKey_ == frameKey(constants(area.width(), area.height()), area.size(), sceneVersion_);
}

void VrWindow::refineStep() {
    // No bands are rendered while auto rotation runs.
    if (!ready_ || !renderer_ || rotateTimer_.isActive()) return;
    const QRect area = renderArea();
    const RenderConstants k = constants(area.width(), area.height());
    const QByteArray key = frameKey(k, area.size(), sceneVersion_);
    // A changed key or size restarts the full frame from row 0 in a new image.
    if (fullKey_ != key || full_.size() != area.size()) {
        full_ = QImage(area.size(), QImage::Format_RGB32);
        fullKey_ = key;
        fullRows_ = 0;
    }
    if (fullRows_ >= full_.height()) return;
    // The band height aims at kBandSeconds from the last per-row cost, kept between 4 rows and the
    // whole height.
    const int rows = std::clamp(int(kBandSeconds / std::max(1e-6, secondsPerRow_)), 4, full_.height());
    QElapsedTimer clock;
    clock.start();
    const int end = std::min(full_.height(), fullRows_ + rows);
    renderer_->renderRows(k, full_, fullRows_, end);
    // The per-row cost is remeasured from this band, so the next band adapts to the actual speed.
    secondsPerRow_ = double(clock.nsecsElapsed()) / 1e9 / double(end - fullRows_);
    fullRows_ = end;
    if (fullRows_ >= full_.height())
        update();
    else
        refineTimer_.start(0);
}

void VrWindow::renderFullFrameNow() {
    if (!ready_ || !renderer_) return;
    refreshRegionForFrame();
    const QRect area = renderArea();
    const RenderConstants k = constants(area.width(), area.height());
    // The whole frame is rendered at once and marked complete, so the next paint uses it without
    // reduced frames or bands.
    full_ = renderer_->render(k, area.width(), area.height());
    fullKey_ = frameKey(k, area.size(), sceneVersion_);
    fullRows_ = full_.height();
    // Invalidating lastMove_ and stopping the rest timer stop the view from counting as moving;
    // repaint draws it before returning.
    lastMove_.invalidate();
    restTimer_.stop();
    repaint();
}

void VrWindow::paintEvent(QPaintEvent*) {
    // All drawing goes to backBuffer_, which snapshots, PNG saving and printing reuse, so they
    // include geometry and overlays.
    if (backBuffer_.size() != size()) backBuffer_ = QImage(size(), QImage::Format_RGB32);
    backBuffer_.fill(Qt::black);
    {
        QPainter p(&backBuffer_);
        const QRect area = renderArea();
        if (!ready_ || !renderer_) {
            drawBuilding(p);
        } else if (snapshots_.shown >= 0) {
            drawSnapshot(p, area);
        } else {
            drawLiveFrame(p, area);
            // The geometry pass gets the same render constants as the frame and paints in
            // render-area coordinates.
            if (geometryPass) {
                p.save();
                p.translate(area.topLeft());
                geometryPass(p, constants(area.width(), area.height()), area.size());
                p.restore();
            }
            if (overlays_) drawOverlays(p, area);
            if (pending_) {
                p.setPen(kMeasureGreen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRect(pending_->first - QPoint(3, 3), QSize(6, 6)));
            }
        }
    }
    QPainter w(this);
    w.drawImage(0, 0, backBuffer_);
}

void VrWindow::drawBuilding(QPainter& p) {
    p.setFont(pixelFont("IBM Plex Sans", 15));
    p.setPen(kBuildingText);
    QString text = textOf("vrBuilding");
    // The percentage is added only while a background build is running.
    if (busy_) text += QStringLiteral(" %1 %").arg(progress_.percent.load());
    p.drawText(QRect(0, height() / 2 - 24, width(), 48), Qt::AlignCenter, text);
}

void VrWindow::drawSnapshot(QPainter& p, const QRect& area) {
    // The snapshot file is read again on every paint; one that cannot be read leaves the area
    // black.
    const QImage img(QString::fromStdU16String(snapshots_.paths[size_t(snapshots_.shown)].u16string()));
    if (img.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(area, img);
}

int VrWindow::cubeViewAt(QPoint pos) const {
    const QRect area = renderArea();
    // The same size and centre as drawCube: for example, a 300-pixel-wide area gives b = 25, and
    // areas narrower than 192 pixels show no cube and take no clicks.
    const int b = std::min(38, area.width() / 12);
    if (b < 16) return -1;
    const QPoint centre(width() - b - 24, toolbarHeight() + b + 18);
    std::vector<CubeFace> faces = cubeFaces(camera_, centre, b);
    // Faces are tested from the front so the face drawn on top wins where outlines overlap.
    for (auto it = faces.rbegin(); it != faces.rend(); ++it)
        if (it->quad.containsPoint(pos, Qt::OddEvenFill)) return kFaceViews[it->axis][it->sign > 0 ? 1 : 0];
    return -1;
}

void VrWindow::drawCube(QPainter& p, const QRect& area) {
    const int b = std::min(38, area.width() / 12);
    if (b < 16) return;
    const QPoint centre(width() - b - 24, toolbarHeight() + b + 18);
    const std::vector<CubeFace> faces = cubeFaces(camera_, centre, b);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(pixelFont("Segoe UI", 15, true));
    for (size_t i = 0; i < faces.size(); ++i) {
        const CubeFace& f = faces[i];
        // The last face is the most head-on one and is highlighted as the front.
        const bool front = i + 1 == faces.size();
        p.setPen(QColor(138, 146, 158));
        p.setBrush(front ? QColor(63, 191, 107) : QColor(48, 56, 70));
        p.drawPolygon(f.quad);
        p.setPen(front ? QColor(12, 34, 22) : QColor(226, 230, 238));
        p.drawText(f.quad.boundingRect(), Qt::AlignCenter, kFaceLetters[f.axis][f.sign > 0 ? 1 : 0]);
    }
    p.restore();
}

QString VrWindow::hudLine() const {
    return QStringLiteral("%1: %2").arg(modeName(int(settings_.render.mode)),
                                        QString::fromUtf8(presetName(settings_.render.preset)));
}

QString VrWindow::measurementText(float mm) {
    // Lengths from 10 mm up are shown in centimetres, for example 25 mm as "2.50 cm"; shorter ones
    // use the measMm text.
    return mm >= 10 ? QString::asprintf("%.2f cm", double(mm) / 10) : formatText("measMm", double(mm));
}

void VrWindow::drawHud(QPainter& p, const QRect& area) {
    const QRect strip(area.left(), area.bottom() + 1 - kHudHeight, area.width(), kHudHeight);
    p.fillRect(strip, colours_.toolbar);
    p.setFont(pixelFont("IBM Plex Sans", 15));
    p.setPen(colours_.text);
    const int mode = int(settings_.render.mode);
    p.drawText(strip.adjusted(8, 0, -strip.width() / 2, 0), Qt::AlignLeft | Qt::AlignVCenter, hudLine());
    const Vec3& f = camera_.forward;
    // The left-right angle is the forward vector's heading and the S-I angle its elevation; for
    // example forward (0, 1, 0) gives 0° for both, and (0, 0, 1) gives 90° S-I.
    const double lr = std::atan2(-f[0], f[1]) * 180 / M_PI;
    const double si = std::atan2(f[2], std::sqrt(f[0] * f[0] + f[1] * f[1])) * 180 / M_PI;
    p.drawText(strip.adjusted(strip.width() / 2, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
               QString::asprintf("L-R: %.1f°  S-I: %.1f°", lr, si));

    p.setFont(pixelFont("Consolas", 15));
    p.setPen(colours_.overlayText);
    // Mode 0 is labelled VR here, though modeName calls it WL in the status line.
    const QString label = mode == 0 ? QStringLiteral("VR") : modeName(mode);
    p.drawText(QRect(8, area.top() + 4, 200, 20), Qt::AlignLeft | Qt::AlignTop, label);
    p.drawText(QRect(area.left(), area.top() + 4, area.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("S"));
    const int mid = area.top() + area.height() / 2 - 10;
    p.drawText(QRect(area.left() + 8, mid, 20, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("R"));
    p.drawText(QRect(area.right() - 28, mid, 20, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("L"));
}

void VrWindow::drawMeasurements(QPainter& p) {
    p.setFont(pixelFont("IBM Plex Sans", 15));
    for (const Measurement& m : measurements_) {
        p.setPen(kMeasureGreen);
        p.setBrush(Qt::NoBrush);
        p.drawLine(m.a, m.b);
        for (QPoint end : {m.a, m.b}) p.drawRect(QRect(end - QPoint(2, 2), QSize(4, 4)));
        const QPoint mid = (m.a + m.b) / 2;
        // The label box sits to the right of the line's midpoint, and only the text's own bounding
        // rectangle is blacked out behind it.
        const QRect box(QPoint(mid.x() + 6, mid.y() - 9), QPoint(mid.x() + 160, mid.y() + 11));
        const QString text = measurementText(m.mm);
        const QRect used = p.fontMetrics().boundingRect(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        p.fillRect(used, Qt::black);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void VrWindow::drawOverlays(QPainter& p, const QRect& area) {
    // Measurements are drawn last so they stay on top of the cube and the status strip.
    drawCube(p, area);
    drawHud(p, area);
    drawMeasurements(p);
}

} // namespace vel
