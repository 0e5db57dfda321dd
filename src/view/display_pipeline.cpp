/*
 * A CPU version of the per-pixel display. makeConstants packs an image and a pane view into
 * DisplayConstants. shadePixel maps a pane coordinate back through zoom, pan, fit, rotation and
 * flips, blends four samples, and applies rescale, window and inversions; in mask mode it reads
 * the mask instead. renderPaneCpu shades only the imageBox pixels, spreading rows over threads.
 * autoWindowRange and imageWindow supply window values for greyscale images.
 */
#include "view/display_pipeline.h"

#include "dicom/modality_value.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace vel {

namespace {

// The sampling stride is total pixels / kAutoWindowSamples, with a minimum of 1.
constexpr size_t kAutoWindowSamples = 200000;
// Keeps window/level finite when a caller hands in a zero width.
constexpr float kMinWidth = 1e-3f;
// The CPU path spreads a pane over at most this many threads, each with at least this many pixels.
constexpr unsigned kMaxRenderThreads = 8;
constexpr int64_t kPixelsPerThread = 65536;

float mixf(float a, float b, float t) { return a * (1.0f - t) + b * t; }

// Clamps to 0..1 and rounds to nearest; 0.5 gives 128.
uint8_t toByte(float g) { return uint8_t(std::clamp(g, 0.0f, 1.0f) * 255.0f + 0.5f); }

uint32_t grey(float g) {
    uint32_t b = toByte(g);
    // The same byte goes into red, green and blue, under an opaque alpha.
    return 0xFF000000u | b << 16 | b << 8 | b;
}

// Stored sample at (x, y) of a greyscale image as its signed or unsigned integer value.
float rawSample(const DicomImage& img, uint32_t x, uint32_t y) {
    return float(storedValue(img, size_t(y) * img.columns + x));
}

// Image coordinate (s, t) in 0..1 of a pane coordinate, or false outside the image box.
bool paneToImage(const DisplayConstants& k, float u, float v, float& s, float& t) {
    // Centres u, measures it in pane heights, divides by zoom and adds pan. For example, u = 1,
    // aspect 2, zoom 1 and no pan give cx = 1.
    float cx = (u - 0.5f) * k.screenAspect / k.zoom + k.panX;
    float cy = (v - 0.5f) / k.zoom + k.panY;
    float boxX = k.fitX * k.screenAspect;
    // The image box has half-extents boxX/2 and fitY/2 in these centred units.
    if (std::fabs(cx) > 0.5f * boxX || std::fabs(cy) > 0.5f * k.fitY) return false;
    s = cx / boxX + 0.5f;
    t = cy / k.fitY + 0.5f;
    // Each quarter turn maps (s, t) to (t, 1 - s); the loop runs opsRot times, 0 to 3.
    for (int r = 0; r < int(k.opsRot); ++r) {
        float s0 = s;
        s = t;
        t = 1.0f - s0;
    }
    int flip = int(k.opsFlip);
    // Bit 1 of opsFlip mirrors s and bit 2 mirrors t, the same encoding makeConstants writes.
    if (flip == 2 || flip == 3) t = 1.0f - t;
    if (flip == 1 || flip == 3) s = 1.0f - s;
    return true;
}

struct Taps {
    uint32_t x0, x1, y0, y1;
    float fx, fy;
};

Taps bilinearTaps(const DicomImage& img, float x, float y) {
    // For example, x = 3.4 gives taps 3 and 4 with fx = 0.4. On the last column both taps clamp to
    // it, so the edge value repeats.
    float fx0 = std::floor(x), fy0 = std::floor(y);
    int maxX = int(img.columns) - 1, maxY = int(img.rows) - 1;
    auto clampTo = [](float v, int hi) { return uint32_t(std::clamp(int(v), 0, hi)); };
    return {clampTo(fx0, maxX),
            clampTo(fx0 + 1, maxX),
            clampTo(fy0, maxY),
            clampTo(fy0 + 1, maxY),
            x - fx0,
            y - fy0};
}

uint32_t shadeColour(const DisplayConstants& k, const DicomImage& img, const Taps& p) {
    auto channel = [&](uint32_t x, uint32_t y, int c) {
        // Four bytes per pixel; channel 0 lands in bits 16 to 23, channel 2 in bits 0 to 7. The
        // fourth byte is not read.
        return img.pixels[(size_t(y) * img.columns + x) * 4 + c] / 255.0f;
    };
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        float a = mixf(channel(p.x0, p.y0, c), channel(p.x1, p.y0, c), p.fx);
        float b = mixf(channel(p.x0, p.y1, c), channel(p.x1, p.y1, c), p.fx);
        float g = mixf(a, b, p.fy);
        // Colour images take only the pane invert, never the MONOCHROME1 one.
        if (k.opsInv == 1.0f) g = 1.0f - g;
        out |= uint32_t(toByte(g)) << (16 - 8 * c);
    }
    return out;
}

// Rescaled value of the blended samples, mirroring how the shader reads each texture kind.
float rescaledValue(const DisplayConstants& k, const DicomImage& img, const Taps& p) {
    auto sample = [&](uint32_t x, uint32_t y) {
        // Integer textures give the stored value directly.
        if (k.uintMode == 1.0f) return rawSample(img, x, y);
        // An 8-bit byte is scaled back to 0..maxRaw. When signed, values over 127.5 wrap, so 200
        // becomes -56.
        float raw = (img.pixels[size_t(y) * img.columns + x] / 255.0f) * k.maxRaw;
        return (k.signMask == 1.0f && raw > 127.5f) ? raw - 256.0f : raw;
    };
    float a = mixf(sample(p.x0, p.y0), sample(p.x1, p.y0), p.fx);
    float b = mixf(sample(p.x0, p.y1), sample(p.x1, p.y1), p.fx);
    // The four samples are blended first and rescaled once, as the shader does.
    return modalityValue(mixf(a, b, p.fy), k.slope, k.intercept);
}

} // namespace

float imageAspect(uint32_t columns, uint32_t rows, float spacingX, float spacingY) {
    // Zero rows or columns count as 1, which avoids a division by zero.
    const float pixelAspect = float(std::max(1u, columns)) / float(std::max(1u, rows));
    const auto usable = [](float s) { return std::isfinite(s) && s > 0; };
    // For example, 512 × 256 with spacings 0.5 and 1 gives a physical aspect of 256/256 = 1
    // instead of the pixel aspect of 2.
    if (spacingX == spacingY || !usable(spacingX) || !usable(spacingY)) return pixelAspect;
    const double physical =
        double(std::max(1u, columns)) * spacingX / (double(std::max(1u, rows)) * spacingY);
    return std::isfinite(float(physical)) && float(physical) > 0 ? float(physical) : pixelAspect;
}

FitFactors fitFactors(float paneAspect, uint32_t columns, uint32_t rows, float spacingX, float spacingY) {
    const float imageAspect = vel::imageAspect(columns, rows, spacingX, spacingY);
    // A pane narrower than the image fills the width. For example, a pane of aspect 1 and an image
    // of aspect 2 give {1, 0.5}.
    if (paneAspect < imageAspect) return {1.0f, paneAspect / imageAspect};
    return {imageAspect / paneAspect, 1.0f};
}

PixelBox imageBox(const DisplayConstants& k, int width, int height) {
    PixelBox all{0, 0, width, height};
    double zoom = k.zoom, aspect = k.screenAspect;
    // Zero, negative or NaN zoom or aspect shades the whole pane.
    if (!(zoom > 0) || !(aspect > 0)) return all;
    // Pane coordinate u of a pixel centre is (px + 0.5) / width; the image box spans
    // |cx| <= boxX / 2 with cx = (u - 0.5) * aspect / zoom + panX, and likewise in y.
    double halfX = 0.5 * double(k.fitX) * aspect, halfY = 0.5 * double(k.fitY);
    // The cx and cy formulas of paneToImage are solved for u and v at the box edges.
    double uLo = 0.5 + (-halfX - k.panX) * zoom / aspect, uHi = 0.5 + (halfX - k.panX) * zoom / aspect;
    double vLo = 0.5 + (-halfY - k.panY) * zoom, vHi = 0.5 + (halfY - k.panY) * zoom;
    if (!std::isfinite(uLo) || !std::isfinite(uHi) || !std::isfinite(vLo) || !std::isfinite(vHi)) return all;
    auto edge = [](double at, int size, int margin) {
        return int(std::clamp(std::floor(at) + margin, 0.0, double(size)));
    };
    // Left and top start one pixel early, and the exclusive right and bottom end two pixels late,
    // so rounding never drops an edge pixel.
    PixelBox box{edge(uLo * width - 0.5, width, -1), edge(vLo * height - 0.5, height, -1),
                 edge(uHi * width - 0.5, width, 2), edge(vHi * height - 0.5, height, 2)};
    // An image entirely off the pane gives an empty box rather than a negative width.
    if (box.right < box.left) box.right = box.left;
    if (box.bottom < box.top) box.bottom = box.top;
    return box;
}

bool drawableImage(const DicomImage& img) {
    return img.rows > 0 && img.columns > 0 && img.pixels.size() >= img.frameBytes();
}

DisplayConstants makeConstants(const DicomImage& img, const PaneDrawView& view, const PaneOps& ops) {
    DisplayConstants k;
    k.zoom = view.zoom;
    k.panX = view.panX;
    k.panY = view.panY;
    // A height of 0 is treated as 1 to keep the aspect finite.
    k.screenAspect = float(view.width) / float(std::max(1, view.height));
    k.wc = view.wc;
    k.ww = std::max(view.ww, kMinWidth);
    k.slope = img.rescaleSlope;
    k.intercept = img.rescaleIntercept;
    k.inv = img.monochrome1 ? 1.0f : 0.0f;
    k.isColor = img.isColor ? 1.0f : 0.0f;
    // 2^bits - 1, capped at 16 bits so the shift stays in range: 65535 for 16 bits, 255 for 8 bits
    // and for colour.
    k.maxRaw = img.isColor ? 255.0f : float((1u << std::min<uint16_t>(img.bitsAllocated, 16)) - 1u);
    k.signMask = (img.pixelSigned && !img.isColor) ? 1.0f : 0.0f;
    FitFactors fit = fitFactors(k.screenAspect, img.columns, img.rows, img.pixelSpacingX, img.pixelSpacingY);
    k.fitX = fit.fitX;
    k.fitY = fit.fitY;
    // Any rotation is reduced to 0..3; -1 becomes 3.
    k.opsRot = float(((ops.rotation % 4) + 4) % 4);
    k.opsFlip = float((ops.flipH ? 1 : 0) + (ops.flipV ? 2 : 0));
    k.opsInv = ops.invert ? 1.0f : 0.0f;
    k.texWidth = float(img.columns);
    k.texHeight = float(img.rows);
    // The same rule as ImageTexture::integer in GlDisplay::uploadImage, so the CPU path reads what
    // the GPU path uploads.
    k.uintMode = (!img.isColor && img.bitsAllocated != 8) ? 1.0f : 0.0f;
    return k;
}

uint32_t shadePixel(const DisplayConstants& k, const DicomImage& img, float u, float v, const uint8_t* mask) {
    float s = 0, t = 0;
    if (!paneToImage(k, u, v, s, t)) return 0xFF000000u;
    // s and t map to texel coordinates 0..columns-1, so s = 1 falls on the centre of the last
    // column.
    float x = s * float(img.columns - 1), y = t * float(img.rows - 1);
    if (k.maskMode == 1.0f && mask) {
        // The mask is sampled nearest, not blended.
        uint32_t mx = uint32_t(std::clamp(int(std::floor(x)), 0, int(img.columns) - 1));
        uint32_t my = uint32_t(std::clamp(int(std::floor(y)), 0, int(img.rows) - 1));
        return grey(mask[size_t(my) * img.columns + mx] / 255.0f);
    }
    Taps taps = bilinearTaps(img, x, y);
    if (k.isColor == 1.0f) return shadeColour(k, img, taps);
    float h = rescaledValue(k, img, taps);
    // wc - ww/2 maps to 0 and wc + ww/2 to 1. With wc 40 and ww 400, -160 gives 0, 40 gives 0.5
    // and 240 gives 1.
    float f = std::clamp((h - (k.wc - k.ww / 2.0f)) / k.ww, 0.0f, 1.0f);
    // A MONOCHROME1 image combined with the pane invert cancels out.
    float g = k.inv == 1.0f ? 1.0f - f : f;
    if (k.opsInv == 1.0f) g = 1.0f - g;
    return grey(g);
}

void renderPaneCpu(uint32_t* dst, int stride, int width, int height, const DisplayConstants& k,
                   const DicomImage& img, const uint8_t* mask) {
    // Only the pixels the image can reach are shaded; the rest of the pane is black.
    PixelBox box = drawableImage(img) ? imageBox(k, width, height) : PixelBox{};
    auto rows = [&](int from, int to) {
        for (int py = from; py < to; ++py) {
            uint32_t* row = dst + size_t(py) * stride;
            // The whole row is blackened first; the image span is then overwritten.
            std::fill(row, row + width, 0xFF000000u);
            if (py < box.top || py >= box.bottom) continue;
            float v = (float(py) + 0.5f) / float(height);
            for (int px = box.left; px < box.right; ++px)
                row[px] = shadePixel(k, img, (float(px) + 0.5f) / float(width), v, mask);
        }
    };
    // Every pixel stands alone, so bands of rows go to the other cores; small panes stay on this one.
    int bands = int(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxRenderThreads));
    // For example, a 200 × 300 box of 60 000 pixels stays on one thread.
    if (int64_t(box.width()) * box.height() < kPixelsPerThread) bands = 1;
    std::vector<std::thread> helpers;
    for (int b = 1; b < bands; ++b) {
        // Band b covers rows height*b/bands up to height*(b+1)/bands. With 1000 rows and 8 bands,
        // band 1 is rows 125 to 249. Band 0 is drawn here after the helpers start.
        int from = int(int64_t(height) * b / bands), to = int(int64_t(height) * (b + 1) / bands);
        try {
            helpers.emplace_back(rows, from, to);
        } catch (const std::system_error&) {
            rows(from, to); // no thread to be had: this one draws the band
        }
    }
    rows(0, height / bands);
    for (std::thread& t : helpers) t.join();
}

std::optional<WindowValues> autoWindowRange(const DicomImage& img) {
    if (img.isColor || !drawableImage(img)) return std::nullopt;
    size_t n = size_t(img.rows) * img.columns;
    // For example, 1024 × 1024 gives step 5, about 210 000 samples; 512 × 512 gives step 1.
    size_t step = std::max<size_t>(1, n / kAutoWindowSamples);
    float lo = INFINITY, hi = -INFINITY;
    for (size_t i = 0; i < n; i += step) {
        float h = modalityValue(rawSample(img, uint32_t(i % img.columns), uint32_t(i / img.columns)), img);
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    // Happens when no sample widened the range, for example when every value is NaN.
    if (hi < lo) return std::nullopt;
    // A flat image of value 100 gives {100, 1}.
    return WindowValues{(hi + lo) / 2.0f, std::max(1.0f, hi - lo)};
}

WindowValues imageWindow(const DicomImage& img) {
    return {img.windowCenter, std::max(1.0f, img.windowWidth)};
}

} // namespace vel
