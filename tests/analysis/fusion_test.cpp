#include "analysis/fusion.h"

#include "series_builder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace analysis_test;

namespace {

struct Rgb {
    int r, g, b;
};
Rgb rgbAt(const vel::DicomImage& im, uint32_t x, uint32_t y) {
    const uint8_t* p = im.pixels.data() + 4 * (size_t(y) * im.columns + x);
    EXPECT_EQ(p[3], 255);
    return {p[0], p[1], p[2]};
}

void place(vel::DicomImage& im, float z, float spacing) {
    im.hasPosition = im.hasOrientation = true;
    im.imagePosition[0] = -100, im.imagePosition[1] = -100, im.imagePosition[2] = z;
    im.pixelSpacingX = im.pixelSpacingY = spacing;
}

} // namespace

TEST(Fusion, PairsByIndexWithoutGeometryAndSkipsOtherSizes) {
    vel::Series base, overlay;
    for (int i = 0; i < 3; ++i) {
        vel::DicomImage b = grey16(4, 4, [](uint32_t x, uint32_t) { return int(x) * 100; });
        b.windowCenter = 150, b.windowWidth = 300; // grey = value / 300
        base.images.push_back(b);
    }
    overlay.images.push_back(grey16(4, 4, [](uint32_t x, uint32_t) { return int(x) * 10; })); // 0 … 30
    overlay.images.push_back(grey16(2, 2, [](uint32_t, uint32_t) { return 0; }));
    const vel::DerivedImages f = vel::makeFusionImages(base, overlay, 0.5f);
    ASSERT_EQ(f.status, vel::DerivedStatus::Ok);
    ASSERT_EQ(f.images.size(), 1u);
    const vel::DicomImage& im = f.images[0];
    EXPECT_TRUE(im.isColor);
    EXPECT_EQ(im.samplesPerPixel, 4);
    EXPECT_EQ(im.windowCenter, 127.5f);
    EXPECT_EQ(im.windowWidth, 256.0f);
    // Overlay lo 0, hi 30. x = 1: h = 1/3 → red full; grey 100/300 × 255 × 0.5.
    const float g1 = 100.0f / 300 * 255 * 0.5f;
    const Rgb p1 = rgbAt(im, 1, 0);
    EXPECT_EQ(p1.r, int(std::min(255.0f, 255 * 0.5f + g1)));
    EXPECT_EQ(p1.g, int(g1));
    EXPECT_EQ(p1.b, int(g1));
    // x = 3: h = 1 → white hot; grey clipped to 255 × 0.5.
    const Rgb p3 = rgbAt(im, 3, 0);
    EXPECT_EQ(p3.r, 255);
    EXPECT_EQ(p3.b, 255);
    // x = 0: no overlay, black base.
    const Rgb p0 = rgbAt(im, 0, 0);
    EXPECT_EQ(p0.r + p0.g + p0.b, 0);
}

TEST(Fusion, ConstantOverlayHasRangeOneAndNoPairIsReported) {
    vel::Series base, overlay;
    base.images.push_back(grey16(2, 2, [](uint32_t, uint32_t) { return 0; }));
    overlay.images.push_back(grey16(2, 2, [](uint32_t, uint32_t) { return 7; }));
    const vel::ValueRange r = vel::seriesValueRange(overlay);
    EXPECT_EQ(r.lo, 7.0f);
    EXPECT_EQ(r.hi, 7.0f);
    const vel::DerivedImages f = vel::makeFusionImages(base, overlay, 0.9f);
    ASSERT_EQ(f.images.size(), 1u);
    const Rgb p = rgbAt(f.images[0], 0, 0); // h = (7 - 7) / 1 = 0: grey only
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);

    vel::Series small;
    small.images.push_back(grey16(3, 3, [](uint32_t, uint32_t) { return 0; }));
    EXPECT_EQ(vel::makeFusionImages(base, small, 0.5f).status, vel::DerivedStatus::DifferentSizes);
    EXPECT_EQ(vel::makeFusionImages(base, vel::Series{}, 0.5f).status, vel::DerivedStatus::NeedTwoSeries);
    vel::Series colour = small;
    colour.images[0].isColor = true;
    EXPECT_EQ(vel::makeFusionImages(base, colour, 0.5f).status, vel::DerivedStatus::Colour);
}

// PET on CT: 64 × 64 overlay pixels of 3.2 mm over 256 × 256 base pixels of 0.8 mm, different slice
// counts and distances, SUV against HU.
TEST(Fusion, PetOnCtIsPairedByPositionAndResampledThroughTheGeometry) {
    vel::Series ct, pet;
    for (int k = 0; k < 12; ++k) {
        vel::DicomImage im = grey16(256, 256, [](uint32_t, uint32_t) { return 40; });
        im.rescaleIntercept = -1000; // stored 40 → −960 HU (air, black in 40/400)
        im.windowCenter = 40, im.windowWidth = 400;
        place(im, float(k) * 2.5f, 0.8f);
        ct.images.push_back(im);
    }
    for (int k = 0; k < 4; ++k) {
        // A hot spot at patient (-100 + 3.2 × 40, -100 + 3.2 × 20) on the slice at z = 10.
        vel::DicomImage im = grey16(64, 64, [k](uint32_t x, uint32_t y) {
            return (k == 2 && x >= 38 && x <= 42 && y >= 18 && y <= 22) ? 1000 : 0;
        });
        im.rescaleSlope = 0.01f; // SUV 0 … 10
        place(im, float(k) * 5.0f, 3.2f);
        pet.images.push_back(im);
    }
    const vel::DerivedImages f = vel::makeFusionImages(ct, pet, 0.5f);
    ASSERT_EQ(f.status, vel::DerivedStatus::Ok);
    // CT slices at z 0 … 27.5; PET slab 0 … 15 with a reach of 2.5 mm beyond its last slice.
    ASSERT_EQ(f.images.size(), 8u);
    EXPECT_EQ(f.images[0].rows, 256u);
    const vel::DicomImage& at10 = f.images[4]; // CT z = 10 ↔ PET z = 10
    EXPECT_FLOAT_EQ(at10.imagePosition[2], 10.0f);
    const Rgb hot = rgbAt(at10, 160, 80); // patient (28, -36) = PET pixel (40, 20)
    // The top of the overlay range at 50 % over black air: red 1, green 2 (limited), blue 1 times 127.5.
    EXPECT_EQ(hot.r, 127);
    EXPECT_EQ(hot.g, 255);
    EXPECT_EQ(hot.b, 127);
    const Rgb cold = rgbAt(at10, 20, 200);
    EXPECT_EQ(cold.r + cold.g + cold.b, 0); // air through the CT window, no uptake
    const Rgb otherSlice = rgbAt(f.images[0], 160, 80);
    EXPECT_EQ(otherSlice.r, 0);
}

TEST(Fusion, BaseGreyComesThroughItsOwnWindow) {
    vel::Series base, overlay;
    vel::DicomImage b = grey16(2, 1, [](uint32_t x, uint32_t) { return x ? 1040 : 1000; });
    b.rescaleIntercept = -1000; // 0 HU and 40 HU
    b.windowCenter = 40, b.windowWidth = 400;
    base.images.push_back(b);
    overlay.images.push_back(grey16(
        2, 1, [](uint32_t x, uint32_t) { return x ? 5 : 0; }, false));
    const vel::DerivedImages f = vel::makeFusionImages(base, overlay, 0.1f);
    ASSERT_EQ(f.images.size(), 1u);
    // 0 HU in 40/400: (0 + 160) / 400 → 102 grey, × 0.9.
    EXPECT_EQ(rgbAt(f.images[0], 0, 0).g, int(160.0f / 400 * 255 * 0.9f));
    EXPECT_EQ(rgbAt(f.images[0], 1, 0).r, int(255 * 0.1f + 200.0f / 400 * 255 * 0.9f));
}
