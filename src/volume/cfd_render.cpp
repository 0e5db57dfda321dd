/*
 * Projects CFD geometry with the frame's camera and blends it in software into a frame of 32-bit
 * pixels. It also holds the package camera preset and the legend's layout. drawCfdCpu sends each
 * vertex through toScreen and projectCfd, rasterises triangles by barycentric weights and lines by
 * stepping along them, and passes every pixel through blend. With no depth buffer, order alone
 * decides what covers what: triangles in index order, then all lines on top.
 */
#include "volume/cfd_render.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Depths at or behind the eye are raised to this floor, so the perspective divide never reaches
// zero or changes sign.
constexpr float kMinDepth = 0.05f;

struct ScreenVertex {
    float x, y; // pixels, y down
    float r, g, b, a;
};

// Maps -1..1 to pixels with y flipped: for a frame 200 wide, x = 0 gives column 100, and y = 1
// gives row 0.
ScreenVertex toScreen(const CfdVertex& v, const CfdView& view, int width, int height) {
    const CfdNdc p = projectCfd(view, v.position);
    return ScreenVertex{(p.x + 1) * 0.5f * float(width),
                        (1 - p.y) * 0.5f * float(height),
                        v.colour[0],
                        v.colour[1],
                        v.colour[2],
                        v.colour[3]};
}

// Source-over per channel, v = s*a + d/255*(1-a), clamped to 0..1 and rounded; the result's alpha
// byte is always 0xFF. Example: destination red 255, source red 0, a 0.5 gives 127.5, stored as
// 128.
uint32_t blend(uint32_t dst, float r, float g, float b, float a) {
    auto channel = [a](uint32_t d, float s) {
        const float v = s * a + float(d) / 255.0f * (1 - a);
        return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return 0xFF000000u | channel((dst >> 16) & 0xFF, r) << 16 | channel((dst >> 8) & 0xFF, g) << 8 |
           channel(dst & 0xFF, b);
}

// Only the position is checked; colours are used as they are.
bool finite(const ScreenVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Pixel centres inside the triangle get the colour interpolated from its corners.
void fillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, int width, int height,
                  uint32_t* pixels, int stride) {
    if (!finite(a) || !finite(b) || !finite(c)) return;
    // Twice the signed area; its sign follows the winding. The weights below divide by it, so both
    // windings give the same weights.
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // A degenerate triangle is skipped, which also keeps the weights from dividing by zero.
    if (area == 0 || !std::isfinite(area)) return;
    // The bounding box is clamped to the frame; a triangle wholly outside leaves x0 > x1 or y0 >
    // y1, so the loops do nothing.
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Each weight is a sub-triangle's area over the whole, so wa + wb + wc = 1 at any
            // pixel centre.
            const float wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
            const float wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
            const float wc = 1 - wa - wb;
            // Written negated so that NaN weights are skipped as well as pixels outside.
            if (!(wa >= 0 && wb >= 0 && wc >= 0)) continue;
            // Rows are `stride` pixels apart, which may exceed `width`.
            uint32_t& p = pixels[size_t(y) * size_t(stride) + size_t(x)];
            p = blend(p, wa * a.r + wb * b.r + wc * c.r, wa * a.g + wb * b.g + wc * c.g,
                      wa * a.b + wb * b.b + wc * c.b, wa * a.a + wb * b.a + wc * c.a);
        }
}

// One pixel per step along the longer axis, the part outside the frame skipped.
void drawLine(const ScreenVertex& a, const ScreenVertex& b, int width, int height, uint32_t* pixels,
              int stride) {
    if (!finite(a) || !finite(b)) return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    // One step per pixel along the longer axis: (0,0) to (10,3) gives 10 steps and 11 pixels. The
    // cap keeps a segment that projects far off-screen from taking unbounded steps.
    const float length = std::max(std::fabs(dx), std::fabs(dy));
    const float limit = 4.0f * float(width + height);
    const int steps = int(std::min(length, limit));
    for (int i = 0; i <= steps; ++i) {
        // A zero-length segment draws one pixel in a's colour.
        const float t = steps == 0 ? 0 : float(i) / float(steps);
        const int x = int(std::floor(a.x + dx * t)), y = int(std::floor(a.y + dy * t));
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        uint32_t& p = pixels[size_t(y) * size_t(stride) + size_t(x)];
        p = blend(p, a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                  a.a + (b.a - a.a) * t);
    }
}

} // namespace

void setCfdCamera(VrCamera& cam) {
    // sqrt(0.85^2 + 0.53^2), so `forward` has unit length; `up` is perpendicular to it.
    const float n = std::sqrt(1.0034f);
    cam.pan = {0, 0, 0};
    cam.distance = 1.15f;
    cam.forward = {0, -0.85f / n, -0.53f / n};
    cam.up = {0, 0.53f, -0.85f};
    cam.view = -1;
}

CfdView cfdView(const RenderConstants& k) {
    return CfdView{{k.eye[0], k.eye[1], k.eye[2]},
                   {k.right[0], k.right[1], k.right[2]},
                   {k.up[0], k.up[1], k.up[2]},
                   {k.forward[0], k.forward[1], k.forward[2]},
                   k.aspect};
}

// Perspective divide by depth; x is also divided by the aspect. Example: depth 1, right offset
// 0.5, aspect 2 gives x = 0.25 / kTanHalfFov.
CfdNdc projectCfd(const CfdView& view, const float position[3]) {
    const Vec3 rel = sub(Vec3{position[0], position[1], position[2]}, view.eye);
    const float z = std::max(kMinDepth, dot(rel, view.forward));
    return CfdNdc{dot(rel, view.right) / (z * kTanHalfFov * view.aspect),
                  dot(rel, view.up) / (z * kTanHalfFov)};
}

void drawCfdCpu(const CfdDrawData& data, bool turbulence, const CfdView& view, int width, int height,
                uint32_t* pixels, int stride) {
    if (width <= 0 || height <= 0) return;
    // Turbulence colours are used only when present; otherwise speed colours are drawn.
    const std::vector<CfdVertex>& vertices =
        turbulence && !data.turbulence.empty() ? data.turbulence : data.speed;
    std::vector<ScreenVertex> screen;
    screen.reserve(vertices.size());
    // Each vertex is projected once and shared by every triangle that indexes it.
    for (const CfdVertex& v : vertices) screen.push_back(toScreen(v, view, width, height));
    // Trailing indices that do not make a full triangle are ignored.
    for (size_t i = 0; i + 2 < data.indices.size(); i += 3)
        fillTriangle(screen[data.indices[i]], screen[data.indices[i + 1]], screen[data.indices[i + 2]], width,
                     height, pixels, stride);
    // Lines are vertex pairs, each projected where it is used; an odd last vertex is ignored.
    for (size_t i = 0; i + 1 < data.lines.size(); i += 2)
        drawLine(toScreen(data.lines[i], view, width, height),
                 toScreen(data.lines[i + 1], view, width, height), width, height, pixels, stride);
}

CfdLegendLayout cfdLegendLayout(const std::vector<float>& sliceYmm, int width, int middle) {
    CfdLegendLayout l;
    l.barLeft = width - 40;
    l.barRight = width - 26;
    l.barTop = middle - 80;
    // 160 / 16 gives boxes 10 pixels tall, the bar spanning 80 above and below `middle`.
    l.boxHeight = 160 / kCfdLegendBoxes;
    if (sliceYmm.empty()) return l;
    const float first = sliceYmm.front(), last = sliceYmm.back();
    // With one slice or a last value not above the first, span is 1. Marks run from 33 for the
    // first value to 147 for the last: slices at 10, 20 and 30 mm give 33, 90 and 147.
    const double span = last > first ? double(last) - first : 1;
    // Positions outside first...last (an unsorted list) stay off the bar but within int range.
    for (float v : sliceYmm)
        l.marks.push_back(33 + int(std::trunc(std::clamp((double(v) - first) / span * 114, -1e6, 1e6))));
    return l;
}

} // namespace vel
