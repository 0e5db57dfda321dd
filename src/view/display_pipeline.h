#pragma once
// The per-pixel display computation: inverse pane transform, manual bilinear interpolation of the
// stored values, rescale, window/level and inversions. The GLSL shader in src/shaders performs the
// same steps; this CPU version draws when no OpenGL 3.3 context exists and checks the GPU output.

#include "dicom/dicom_image.h"

#include <cstdint>
#include <optional>

namespace vel {

// Display operations of one pane.
struct PaneOps {
    int rotation = 0; // quarter turns clockwise, 0-3
    bool flipH = false;
    bool flipV = false;
    bool invert = false;
};

// The per-pane constant block, 24 floats in the order the shader reads them.
struct DisplayConstants {
    float zoom = 1, panX = 0, panY = 0, screenAspect = 1;
    float wc = 40, ww = 400, slope = 1, intercept = 0;
    float inv = 0, isColor = 0, maxRaw = 255, signMask = 0;
    float fitX = 1, fitY = 1, opsRot = 0, opsFlip = 0;
    float opsInv = 0, texWidth = 0, texHeight = 0, uintMode = 0;        // the texture's size in texels
    float maskMode = 0, std140Pad0 = 0, std140Pad1 = 0, std140Pad2 = 0; // fill the last vec4
    bool operator==(const DisplayConstants&) const = default;
};
static_assert(sizeof(DisplayConstants) == 24 * sizeof(float));

struct FitFactors {
    float fitX = 1, fitY = 1;
};

// Width over height of an image as it lies in the patient: columns x column spacing over rows x row
// spacing. Square pixels (equal spacings, or one that is not a positive number) give columns / rows.
float imageAspect(uint32_t columns, uint32_t rows, float spacingX, float spacingY);

// Fit of an image of columns x rows, at its physical aspect, into a pane of aspect width/height:
// touches two sides, centred.
FitFactors fitFactors(float paneAspect, uint32_t columns, uint32_t rows, float spacingX = 1,
                      float spacingY = 1);

// The view a pane is drawn with: effective zoom, pan and window plus the pane's aspect.
struct PaneDrawView {
    float zoom = 1, panX = 0, panY = 0;
    float wc = 40, ww = 400;
    int width = 1, height = 1; // pane size in pixels
};

DisplayConstants makeConstants(const DicomImage& img, const PaneDrawView& view, const PaneOps& ops);

// Pixel columns [left, right) and rows [top, bottom) of a pane, from its top-left corner.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The pixels of a width x height pane whose centres may fall inside the image box, with a pixel of
// margin on every side; every pixel outside it is black.
PixelBox imageBox(const DisplayConstants& k, int width, int height);

// True when the image's pixel buffer holds a whole frame of its declared layout.
bool drawableImage(const DicomImage& img);

// One screen pixel at pane texture coordinate (u, v), u and v in 0..1 from the top-left corner.
// Returns 0xFFRRGGBB; opaque black outside the image. `mask` (rows x columns bytes) is read only
// when maskMode is set.
uint32_t shadePixel(const DisplayConstants& k, const DicomImage& img, float u, float v,
                    const uint8_t* mask = nullptr);

// Draws one pane into a 0xFFRRGGBB buffer: the pane covers width x height pixels starting at `dst`,
// rows `stride` pixels apart. An undrawable image leaves the pane black.
void renderPaneCpu(uint32_t* dst, int stride, int width, int height, const DisplayConstants& k,
                   const DicomImage& img, const uint8_t* mask = nullptr);

struct WindowValues {
    float center = 40, width = 400;
};

// Full-range window of the image from a sample of at most about 200 000 values; none for colour
// or empty images.
std::optional<WindowValues> autoWindowRange(const DicomImage& img);

// The image's own window for a view reset: its centre and its width, at least 1.
WindowValues imageWindow(const DicomImage& img);

} // namespace vel
