#pragma once
// Drawing a CFD package over a rendered frame without OpenGL, and the pieces the GL pass shares:
// the camera a package sets on load, the projection, and the legend's layout.

#include "volume/cfd_draw.h"
#include "volume/vr_camera.h"
#include "volume/vr_render.h"

#include <cstdint>
#include <vector>

namespace vel {

// The package view: pan 0, distance 1.15, looking down and back at the model.
void setCfdCamera(VrCamera& cam);

// The frame's camera as the geometry is projected with it.
struct CfdView {
    Vec3 eye, right, up, forward;
    float aspect = 1; // width / height
};
CfdView cfdView(const RenderConstants& k);

// A position's screen point in -1..1 (y up), as the GL pass's vertex shader computes it.
struct CfdNdc {
    float x, y;
};
CfdNdc projectCfd(const CfdView& view, const float position[3]);

// Blends the slice triangles (speed or turbulence colours), then the lines, over a frame of
// 0xFFRRGGBB pixels, rows `stride` pixels apart; source-alpha blending, no depth test.
void drawCfdCpu(const CfdDrawData& data, bool turbulence, const CfdView& view, int width, int height,
                uint32_t* pixels, int stride);

// The legend's geometry in render-area pixels.
struct CfdLegendLayout {
    int barLeft, barRight;  // the colour bar's 16 boxes, 14 wide
    int barTop, boxHeight;  // box n spans barTop + n * boxHeight ... + boxHeight
    std::vector<int> marks; // per slice position: the mark's top, in pixels above the bottom strip
};
inline constexpr int kCfdLegendBoxes = 16;

// `width` and `height` of the render area; `middle` its vertical middle.
CfdLegendLayout cfdLegendLayout(const std::vector<float>& sliceYmm, int width, int middle);

} // namespace vel
