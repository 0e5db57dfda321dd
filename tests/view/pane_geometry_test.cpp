// Viewport and pane rectangles, hit test, and the two screen/image mappings.

#include "view/pane_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace vel;

// Checks the pure layout arithmetic: pane rectangles with a 1-pixel margin and 2-pixel gaps, the
// pane hit test, and the viewport left after the panel, toolbar, slider and status strip. It also
// checks the imageToScreen and screenToImage mappings, including rotations, flips, zoom, pan and
// fitting by physical pixel shape. geometry() builds a 400 × 300 pane showing a 200 × 100 image.
// Mapping tests go image to screen and back, with a tolerance of a screen pixel expressed in image
// pixels.
TEST(PaneRects, TwoPixelGapsBetweenNeighbours) {
    Rect a = paneRect(1, 1000, 800, 0), b = paneRect(1, 1000, 800, 1);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.top, 1);
    EXPECT_EQ(a.right, 999);
    EXPECT_EQ(a.bottom, 399);
    EXPECT_EQ(b.top, 401);
    EXPECT_EQ(b.bottom, 799);
    // 900 high over 3 rows is 300 per row, so row 2 starts at 600 + 1. Column 1 starts at 500 + 1.
    Rect c = paneRect(3, 1000, 900, 5); // 2x3: last pane is column 1, row 2
    EXPECT_EQ(c.left, 501);
    EXPECT_EQ(c.top, 601);
}

TEST(PaneRects, HitTestClampsToTheGrid) {
    Rect vp{100, 50, 1100, 850};
    struct Case {
        int x, y, expected;
    };
    // The 800-high viewport splits into rows of about 266.7 px starting at y 50. So y 316 is still
    // row 0, and y 317 is row 1, pane 2 in the left column. Indices go row by row, and x 1100 or
    // 99 falls outside.
    for (const Case& c : {Case{99, 60, -1}, Case{100, 50, 0}, Case{1099, 849, 5}, Case{600, 50, 1},
                          Case{599, 317, 2}, Case{599, 316, 0}, Case{1100, 60, -1}}) {
        EXPECT_EQ(hitTestPane(3, vp, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST(ViewportRect, PanelToolbarSliderAndStatusStrip) {
    ViewportFrame f;
    f.clientWidth = 1720;
    f.clientHeight = 980;
    f.panelWidth = 180;
    f.sliderWidth = 40;
    f.toolbarHeight = 48;
    Rect r = viewportRect(f);
    EXPECT_EQ(r.left, 180);
    EXPECT_EQ(r.top, 48);
    // The right edge is 1720 minus the 40-pixel slider, and the bottom is 24 px above 980.
    EXPECT_EQ(r.right, 1680);
    EXPECT_EQ(r.bottom, 956);
    f.panelShown = false; // hiding the panel widens the viewport to the left edge
    EXPECT_EQ(viewportRect(f).left, 0);
    f.panelShown = true;
    f.distractionFree = true;
    r = viewportRect(f);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1720);
    // Distraction-free mode removes the panel, toolbar and slider but keeps the bottom strip.
    EXPECT_EQ(r.bottom, 956);
    f.clientWidth = 10; // never left of left, never above top
    f.clientHeight = 5;
    f.distractionFree = false;
    r = viewportRect(f);
    // A client too small for the chrome gives an empty rectangle rather than a reversed one.
    EXPECT_EQ(r.right, r.left);
    EXPECT_EQ(r.bottom, r.top);
}

namespace {

PaneGeometry geometry(PaneOps ops, float zoom = 1, float panX = 0, float panY = 0) {
    PaneGeometry g;
    g.rect = {11, 21, 411, 321}; // 400 x 300
    g.columns = 200;
    g.rows = 100;
    g.aspect = 400.0f / 300.0f;
    // 200 × 100 in a 4:3 pane fits to the width, which is 2 screen pixels per image pixel both
    // ways.
    FitFactors fit = fitFactors(g.aspect, g.columns, g.rows);
    g.fitX = fit.fitX;
    g.fitY = fit.fitY;
    g.zoom = zoom;
    g.panX = panX;
    g.panY = panY;
    g.ops = ops;
    return g;
}

} // namespace

TEST(Mapping, ScreenToImageInvertsImageToScreen) {
    struct Case {
        const char* name;
        PaneOps ops;
        float zoom, panX, panY;
    };
    for (const Case& c : {Case{"fit", {}, 1, 0, 0}, Case{"rotate right", {1, false, false, false}, 1, 0, 0},
                          Case{"rotate left, flip H", {3, true, false, false}, 2, 0.1f, 0},
                          Case{"flip both, zoomed and panned", {0, true, true, false}, 3.5f, -0.05f, 0.08f},
                          Case{"rotate twice, flip V", {2, false, true, false}, 0.5f, 0, 0.2f}}) {
        SCOPED_TRACE(c.name);
        PaneGeometry g = geometry(c.ops, c.zoom, c.panX, c.panY);
        for (PointF img : {PointF{10, 10}, PointF{150, 20}, PointF{100, 50}, PointF{190, 90}}) {
            PointF s = imageToScreen(g, img.x, img.y);
            auto back = screenToImage(g, s.x, s.y, true);
            ASSERT_TRUE(back);
            // The screen position is truncated to a whole pixel: one screen pixel of error.
            double tol = 1.0 / (g.zoom * g.fitY * 300.0 / 100.0) + 1e-6;
            EXPECT_NEAR(back->x, img.x, tol * 2);
            EXPECT_NEAR(back->y, img.y, tol * 2);
        }
    }
}

TEST(Mapping, FitCentresTheImageAndOffImagePointsAreRejected) {
    PaneGeometry g = geometry({});
    // 200x100 in 400x300: fitted to the width, 200 pixels high, centred vertically.
    PointF topLeft = imageToScreen(g, 0, 0);
    EXPECT_EQ(topLeft.x, 11);
    // The image is 200 px high in 300, so 50 px are left above it.
    EXPECT_NEAR(topLeft.y, 21 + 50, 1);
    // Screen y 30 lies above the image, which starts near y 71, so the plain mapping rejects it
    // and the clamped one gives row 0.
    EXPECT_FALSE(screenToImage(g, 100, 30));
    auto clamped = screenToImage(g, 100, 30, true);
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->y, 0);
    PaneGeometry rotated = geometry({1, false, false, false});
    PointF corner = imageToScreen(rotated, 0, 0); // rotation 1: top-left corner at the top right
    EXPECT_GT(corner.x, 300);
}

TEST(PhysicalAspect, FitUsesTheMillimetreShape) {
    struct Case {
        const char* name;
        float paneAspect;
        uint32_t columns, rows;
        float spacingX, spacingY;
        float fitX, fitY;
    };
    // 100 × 100 pixels at 1 × 4 mm is 100 mm by 400 mm, so a square pane uses a quarter of its
    // width. 256 × 20 at 1 × 7 mm is 256 by 140 mm, wider than 1.5, so fitY = 1.5 / (256/140).
    const Case cases[] = {
        {"1 x 4 mm in a square pane: a quarter as wide", 1.0f, 100, 100, 1.0f, 4.0f, 0.25f, 1.0f},
        {"4 x 1 mm in a 2:1 pane: full width, half height", 2.0f, 100, 100, 4.0f, 1.0f, 1.0f, 0.5f},
        {"reformat of 7 mm slices, 256 x 20", 1.5f, 256, 20, 1.0f, 7.0f, 1.0f, 1.5f / (256.0f / 140.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FitFactors f = fitFactors(c.paneAspect, c.columns, c.rows, c.spacingX, c.spacingY);
        EXPECT_FLOAT_EQ(f.fitX, c.fitX);
        EXPECT_FLOAT_EQ(f.fitY, c.fitY);
    }
}

TEST(PhysicalAspect, SquareOrUnusableSpacingsKeepThePixelShapeExactly) {
    for (float pane : {0.5f, 1.0f, 4.0f / 3.0f, 2.7f})
        for (auto [columns, rows] : {std::pair<uint32_t, uint32_t>{512, 512}, {200, 100}, {97, 193}}) {
            const FitFactors plain = fitFactors(pane, columns, rows);
            for (auto [sx, sy] : {std::pair<float, float>{0.7f, 0.7f},
                                  {0.0f, 3.0f},
                                  {-1.0f, 1.0f},
                                  {std::nanf(""), 2.0f},
                                  {1.0f, INFINITY}}) {
                const FitFactors f = fitFactors(pane, columns, rows, sx, sy);
                EXPECT_EQ(f.fitX, plain.fitX);
                EXPECT_EQ(f.fitY, plain.fitY);
            }
        }
}

TEST(PhysicalAspect, PaneGeometryMapsTheScreenOntoTheMillimetreBox) {
    SeriesList list(1);
    DicomImage img;
    img.rows = 100;
    img.columns = 100;
    img.bitsAllocated = 8;
    img.pixelSpacingX = 1.0f;
    img.pixelSpacingY = 4.0f;
    img.pixels.assign(100 * 100, 0);
    list[0].images.push_back(std::move(img));
    ViewState vs;
    vs.paneSeries = {0};
    vs.paneOps.resize(1);
    for (float zoom : {1.0f, 2.5f}) {
        SCOPED_TRACE(zoom);
        vs.zoom = zoom;
        vs.panX = zoom > 1 ? 0.05f : 0.0f;
        // The 802 × 402 area less the 1-pixel margin leaves a pane of 800 × 400.
        const PaneGeometry g = paneGeometry(vs, list, 802, 402, 0); // pane 800 x 400
        const PointF a = imageToScreen(g, 0, 0), b = imageToScreen(g, 100, 100);
        // A 100 mm by 400 mm image fills the pane height, 400 px, and is 100 px wide, a ratio of
        // 4.
        EXPECT_NEAR((b.y - a.y) / (b.x - a.x), 4.0, 0.05);
        EXPECT_NEAR(b.y - a.y, 400 * zoom, 1.0);
        for (PointF p : {PointF{10, 90}, PointF{50, 50}, PointF{75, 5}}) {
            const PointF s = imageToScreen(g, p.x, p.y);
            // The half-pixel offset aims at the centre of the truncated screen pixel.
            const auto back = screenToImage(g, s.x + 0.5, s.y + 0.5, true);
            ASSERT_TRUE(back);
            EXPECT_NEAR(back->x, p.x, 1.0);
            // y is tighter because one screen pixel covers a quarter of an image row but a whole
            // column.
            EXPECT_NEAR(back->y, p.y, 0.5);
        }
    }
}
