// The CPU reference of the per-pixel display computation.

#include "view/display_pipeline.h"

#include <gtest/gtest.h>

using namespace vel;

namespace {

// Stores each value as two bytes, low byte first: 0xFC18 becomes 0x18, 0xFC. rows uses integer
// division, so values beyond the last full row still go into pixels.
DicomImage image16(std::vector<uint16_t> values, uint32_t columns, bool isSigned = false) {
    DicomImage img;
    img.columns = columns;
    img.rows = uint32_t(values.size()) / columns;
    img.bitsAllocated = 16;
    img.pixelSigned = isSigned;
    for (uint16_t v : values) {
        img.pixels.push_back(uint8_t(v & 0xFF));
        img.pixels.push_back(uint8_t(v >> 8));
    }
    return img;
}

// Shades one point given in normalized pane coordinates (default: the centre) and keeps the lowest
// byte of the packed result. For grey images that byte is the grey level; in the colour case it is
// the third sample (0x0A of 0xFFC8640A).
uint8_t greyAt(const DicomImage& img, const PaneDrawView& view, const PaneOps& ops, float u = 0.5f,
               float v = 0.5f) {
    return uint8_t(shadePixel(makeConstants(img, view, ops), img, u, v) & 0xFF);
}

// A default view with only the window centre and width set; zoom, pan and size keep their
// defaults.
PaneDrawView window(float wc, float ww) {
    PaneDrawView view;
    view.wc = wc;
    view.ww = ww;
    return view;
}

} // namespace

TEST(DisplayPixel, RescaleWindowAndInversions) {
    struct Case {
        const char* name;
        bool monochrome1, invert;
        uint8_t expected;
    };
    // Raw 1064 at intercept -1024 is 40 HU, the centre of the window: mid grey whatever the inversions.
    // Raw 1124 is 100 HU: 0.65 of the window.
    for (const Case& c :
         {Case{"plain", false, false, 166}, Case{"monochrome1", true, false, 89},
          Case{"user inversion", false, true, 89}, Case{"both inversions cancel", true, true, 166}}) {
        SCOPED_TRACE(c.name);
        for (uint16_t raw : {uint16_t(1064), uint16_t(1124)}) {
            DicomImage img = image16({raw}, 1);
            img.rescaleIntercept = -1024;
            img.monochrome1 = c.monochrome1;
            // 100 HU gives 0.65·255 = 165.75, which rounds to 166. A single inversion gives 255 −
            // 166 = 89, and two inversions give 166 again.
            EXPECT_EQ(greyAt(img, window(40, 400), PaneOps{0, false, false, c.invert}),
                      raw == 1064 ? 128 : c.expected);
        }
    }
}

// The same two bytes are read as −1000 or 64536 depending on the sign flag. With a window of width
// 2 placed at the other reading, the value falls far outside it: 0 below, 255 above.
TEST(DisplayPixel, SignedAndUnsignedSixteenBit) {
    struct Case {
        bool isSigned;
        float wc;
        uint8_t expected;
    };
    // 0xFC18 is -1000 signed and 64536 unsigned; a narrow window at either value shows mid grey.
    for (const Case& c :
         {Case{true, -1000, 128}, Case{false, 64536, 128}, Case{true, 64536, 0}, Case{false, -1000, 255}}) {
        SCOPED_TRACE(c.wc);
        EXPECT_EQ(greyAt(image16({0xFC18}, 1, c.isSigned), window(c.wc, 2), {}), c.expected);
    }
}

// With width 1 at centre 99.5, centre + 0.5 (100) already shows full white and centre − 0.5 (99)
// shows black. No value in between exists to give grey.
TEST(DisplayPixel, WidthOneSplitsAtHalfAboveAndBelowCentre) {
    struct Case {
        uint16_t raw;
        uint8_t expected;
    };
    for (const Case& c : {Case{100, 255}, Case{101, 255}, Case{99, 0}}) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(greyAt(image16({c.raw}, 1), window(99.5f, 1), {}), c.expected);
    }
}

TEST(DisplayPixel, EightBitSignedAndColour) {
    DicomImage grey8;
    grey8.columns = grey8.rows = 1;
    grey8.bitsAllocated = 8;
    grey8.pixelSigned = true;
    grey8.pixels = {0x80}; // -128
    // 0x80 read as signed is −128, the window centre, so it shows mid grey.
    EXPECT_EQ(greyAt(grey8, window(-128, 2), {}), 128);

    DicomImage rgb;
    rgb.columns = rgb.rows = 1;
    rgb.bitsAllocated = 8;
    rgb.isColor = true;
    rgb.pixels = {200, 100, 10, 255};
    DisplayConstants k = makeConstants(rgb, window(0, 1), {});
    // The four bytes are taken as three colour samples and an opaque alpha, packed as 0xFF C8 64
    // 0A. The window of width 1 at 0 leaves colour unchanged.
    EXPECT_EQ(shadePixel(k, rgb, 0.5f, 0.5f), 0xFFC8640Au);
    k = makeConstants(rgb, window(0, 1), PaneOps{0, false, false, true});
    // Inversion replaces each colour sample with 255 minus it: 200, 100 and 10 become 0x37, 0x9B
    // and 0xF5. Alpha stays 0xFF.
    EXPECT_EQ(shadePixel(k, rgb, 0.5f, 0.5f), 0xFF379BF5u);
}

TEST(DisplayPixel, WideImageInWidePaneFitsWidthToHeight) {
    // A square image in a pane twice as wide as tall is scaled to half the width: fitX 0.5, fitY
    // 1.
    FitFactors fit = fitFactors(1000.0f / 500.0f, 512, 512);
    EXPECT_FLOAT_EQ(fit.fitX, 0.5f);
    EXPECT_FLOAT_EQ(fit.fitY, 1.0f);
    DicomImage img = image16(std::vector<uint16_t>(512 * 512, 1000), 512);
    PaneDrawView view = window(500, 1000);
    view.width = 1000;
    view.height = 500;
    std::vector<uint32_t> out(1000 * 500);
    // Arguments are the buffer, row stride in pixels, width and height. Value 1000 at centre 500
    // and width 1000 maps to full white, so every pixel covered by the image is non-zero.
    renderPaneCpu(out.data(), 1000, 1000, 500, makeConstants(img, view, {}), img);
    int lit = 0;
    for (int x = 0; x < 1000; ++x) lit += (out[250 * 1000 + x] & 0xFF) != 0;
    // Half of 1000 columns are lit and centred, from column 250 to 749.
    EXPECT_EQ(lit, 500);
    EXPECT_EQ(out[250 * 1000 + 249] & 0xFF, 0u);
    EXPECT_NE(out[250 * 1000 + 250] & 0xFF, 0u);
}

TEST(DisplayPixel, OperationsMoveTheTopLeftCorner) {
    // A 4x4 image whose top-left quarter is bright; which screen corner shows it depends on the ops.
    DicomImage img = image16({1000, 1000, 0, 0, 1000, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4);
    struct Case {
        const char* name;
        PaneOps ops;
        float u, v;
    };
    // Points just inside the corners, so each sample falls in a single source pixel rather than on
    // a pixel boundary.
    const float lo = 0.01f, hi = 0.99f;
    for (const Case& c : {Case{"none", {}, lo, lo}, Case{"rotate right", {1, false, false, false}, hi, lo},
                          Case{"rotate twice", {2, false, false, false}, hi, hi},
                          Case{"rotate left", {3, false, false, false}, lo, hi},
                          Case{"flip horizontal", {0, true, false, false}, hi, lo},
                          Case{"flip vertical", {0, false, true, false}, lo, hi},
                          Case{"flip both", {0, true, true, false}, hi, hi}}) {
        SCOPED_TRACE(c.name);
        // Value 1000 at centre 500 and width 1000 is full white, so 255 means the bright quarter
        // landed in that corner.
        EXPECT_EQ(greyAt(img, window(500, 1000), c.ops, c.u, c.v), 255);
    }
}

TEST(DisplayPixel, ZoomAndPanMoveTheSamplingPoint) {
    DicomImage img = image16({0, 1000}, 2);
    PaneDrawView view = window(500, 1000);
    view.zoom = 4;
    // At zoom 4 the centre falls between the two pixels, giving 500, which is the window centre:
    // 127.5 rounds to 128.
    EXPECT_EQ(greyAt(img, view, {}, 0.5f, 0.5f), 128);
    view.panX = 0.45f; // a pan to the right samples further right: 950 at the centre
    // 950 maps to 0.95·255 = 242.25, shown as 242.
    EXPECT_EQ(greyAt(img, view, {}, 0.5f, 0.5f), 242);
    view.panX = 2.0f; // beyond the image box: black
    EXPECT_EQ(shadePixel(makeConstants(img, view, {}), img, 0.5f, 0.5f), 0xFF000000u);
}

TEST(DisplayPixel, TruncatedPixelBufferDrawsBlack) {
    DicomImage img = image16({1000, 1000, 1000, 1000}, 2);
    // A 2×2 image of 16-bit samples needs 8 bytes; only 5 remain.
    img.pixels.resize(5);
    std::vector<uint32_t> out(4 * 4, 0x12345678u);
    renderPaneCpu(out.data(), 4, 4, 4, makeConstants(img, window(0, 10), {}), img);
    // Every pixel, including those that held the 0x12345678 fill, must be overwritten with opaque
    // black.
    for (uint32_t px : out) EXPECT_EQ(px, 0xFF000000u);
}

// Drawing may skip every pixel outside imageBox: each of them must shade black, and the box must
// not be much larger than the lit pixels.
TEST(DisplayPixel, ImageBoxHoldsEveryLitPixel) {
    // Each case compares imageBox with the bounding box of every pixel that shades non-black. The
    // box must contain them all and add at most 4 pixels per axis.
    DicomImage img = image16(std::vector<uint16_t>(64 * 40, 1000), 64);
    struct Case {
        const char* name;
        int width, height;
        float zoom, panX, panY;
        PaneOps ops;
    };
    for (const Case& c :
         {Case{"fit, wide pane", 300, 120, 1, 0, 0, {}}, Case{"fit, tall pane", 90, 250, 1, 0, 0, {}},
          Case{"rotated", 200, 200, 1, 0, 0, {1, false, false, false}},
          Case{"zoomed out with pan", 257, 143, 0.37f, 0.21f, -0.13f, {}},
          Case{"zoomed in past the pane", 160, 100, 5, 0.1f, 0.05f, {}},
          Case{"panned off the pane", 100, 100, 1, 3, 0, {}}}) {
        SCOPED_TRACE(c.name);
        PaneDrawView view = window(500, 1000);
        view.zoom = c.zoom;
        view.panX = c.panX;
        view.panY = c.panY;
        view.width = c.width;
        view.height = c.height;
        DisplayConstants k = makeConstants(img, view, c.ops);
        PixelBox box = imageBox(k, c.width, c.height);
        // Starts inverted (left = width, right = 0) so the first lit pixel sets every edge; right
        // still 0 afterwards means nothing was lit.
        PixelBox lit{c.width, c.height, 0, 0};
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (shadePixel(k, img, (x + 0.5f) / float(c.width), (y + 0.5f) / float(c.height)) !=
                    0xFF000000u) {
                    lit = {std::min(lit.left, x), std::min(lit.top, y), std::max(lit.right, x + 1),
                           std::max(lit.bottom, y + 1)};
                }
        if (lit.right == 0) {
            // With nothing lit, the box must have zero area.
            EXPECT_EQ(box.width() * box.height(), 0);
            continue;
        }
        EXPECT_LE(box.left, lit.left);
        EXPECT_LE(box.top, lit.top);
        EXPECT_GE(box.right, lit.right);
        EXPECT_GE(box.bottom, lit.bottom);
        EXPECT_LE(lit.left - box.left + box.right - lit.right, 4);
        EXPECT_LE(lit.top - box.top + box.bottom - lit.bottom, 4);
    }
}

TEST(AutoWindow, FullRangeOfRescaledValues) {
    // Rescaled, −1000·2 + 10 = −1990 and 100·2 + 10 = 210. The width is 210 − (−1990) = 2200 and
    // the centre is −890.
    DicomImage img = image16({0xFC18, 0x0064}, 2, true); // -1000 and 100
    img.rescaleSlope = 2;
    img.rescaleIntercept = 10;
    auto w = autoWindowRange(img);
    ASSERT_TRUE(w);
    EXPECT_FLOAT_EQ(w->center, (210.0f + -1990.0f) / 2.0f);
    EXPECT_FLOAT_EQ(w->width, 2200.0f);

    DicomImage flat = image16({7, 7}, 2);
    // A flat image still gets width 1, not 0.
    EXPECT_FLOAT_EQ(autoWindowRange(flat)->width, 1.0f);

    DicomImage rgb;
    rgb.isColor = true;
    rgb.columns = rgb.rows = 1;
    rgb.pixels = {1, 2, 3, 255};
    // Colour images and images with no pixels give no window.
    EXPECT_FALSE(autoWindowRange(rgb));
    EXPECT_FALSE(autoWindowRange(DicomImage{}));
}
