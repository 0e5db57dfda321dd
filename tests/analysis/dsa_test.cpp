/*
 * Tests makeDsaImages, which replaces every frame of a series with its difference from the first
 * frame. The output is always signed 16-bit, with slope 1, intercept 0 and window 0/400.
 * Differences are scaled by the source rescale slope and truncated toward zero. Results out of the
 * int16 range are clamped, and a frame of a different size comes out all zero. 8-bit input is
 * widened, while a single frame or any colour frame is refused with a status and no images.
 */
#include "analysis/dsa.h"

#include "series_builder.h"

#include <gtest/gtest.h>

using namespace analysis_test;

TEST(Dsa, EachImageIsItsDifferenceFromTheFirstInModalityUnits) {
    vel::Series s;
    s.name = "Run";
    for (int k = 0; k < 3; ++k) {
        vel::DicomImage im =
            grey16(4, 3, [k](uint32_t x, uint32_t y) { return int(x + 4 * y) * (k + 1) - 5 * k; });
        im.rescaleSlope = 0.5f;
        im.rescaleIntercept = -100.0f;
        im.windowCenter = 40;
        s.images.push_back(im);
    }
    const vel::DerivedImages dsa = vel::makeDsaImages(s);
    ASSERT_EQ(dsa.status, vel::DerivedStatus::Ok);
    ASSERT_EQ(dsa.images.size(), 3u);
    for (const vel::DicomImage& im : dsa.images) {
        EXPECT_EQ(im.bitsAllocated, 16);
        EXPECT_TRUE(im.pixelSigned);
        EXPECT_EQ(im.rescaleSlope, 1.0f);
        EXPECT_EQ(im.rescaleIntercept, 0.0f);
        EXPECT_EQ(im.windowCenter, 0.0f);
        EXPECT_EQ(im.windowWidth, 400.0f);
        // Two bytes per pixel for 4 × 3 pixels.
        EXPECT_EQ(im.pixels.size(), 4u * 3 * 2);
    }
    for (uint32_t j = 0; j < 12; ++j) {
        const uint32_t x = j % 4, y = j / 4;
        EXPECT_EQ(sampleAt(dsa.images[0], x, y), 0);
        // (stored_k - stored_0) × 0.5, truncated toward zero: k = 1 gives (j - 5) / 2.
        EXPECT_EQ(sampleAt(dsa.images[1], x, y), int16_t((int(j) - 5) * 0.5f)) << j;
        EXPECT_EQ(sampleAt(dsa.images[2], x, y), int16_t((2 * int(j) - 10) * 0.5f)) << j;
    }
}

TEST(Dsa, ClampsAndLeavesOtherSizesBlackAndWidensEightBits) {
    vel::Series s;
    s.images.push_back(grey16(2, 2, [](uint32_t, uint32_t) { return -30000; }));
    // A difference of 60000 in frame 1 at x = 1 exceeds int16 and comes out as 32767.
    s.images.push_back(grey16(2, 2, [](uint32_t x, uint32_t) { return x ? 30000 : -30000; }));
    // A 3 × 2 frame after 2 × 2 frames keeps its own columns but holds only zeros.
    s.images.push_back(grey16(3, 2, [](uint32_t, uint32_t) { return 123; }));
    vel::DerivedImages dsa = vel::makeDsaImages(s);
    ASSERT_EQ(dsa.images.size(), 3u);
    EXPECT_EQ(sampleAt(dsa.images[1], 1, 0), 32767);
    EXPECT_EQ(sampleAt(dsa.images[1], 0, 0), 0);
    EXPECT_EQ(dsa.images[2].columns, 3u);
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(sampleAt(dsa.images[2], x, 1), 0);

    vel::Series eight;
    // Frame 0 is 0 and 200, and frame 1 is 10 everywhere, so the differences 10 and -190 need the
    // signed 16-bit output.
    eight.images.push_back(grey8(2, 1, [](uint32_t x, uint32_t) { return 200 * int(x); }));
    eight.images.push_back(grey8(2, 1, [](uint32_t, uint32_t) { return 10; }));
    dsa = vel::makeDsaImages(eight);
    ASSERT_EQ(dsa.images.size(), 2u);
    EXPECT_EQ(dsa.images[1].bitsAllocated, 16);
    EXPECT_EQ(sampleAt(dsa.images[1], 0, 0), 10);
    EXPECT_EQ(sampleAt(dsa.images[1], 1, 0), -190);
}

TEST(Dsa, RefusesOneImageAndColour) {
    vel::Series one;
    one.images.push_back(grey16(2, 2, [](uint32_t, uint32_t) { return 1; }));
    EXPECT_EQ(vel::makeDsaImages(one).status, vel::DerivedStatus::NeedFrames);
    EXPECT_TRUE(vel::makeDsaImages(one).images.empty());
    // Only the second frame is marked colour, and that alone is enough to refuse the series.
    vel::Series colour = one;
    colour.images.push_back(one.images[0]);
    colour.images[1].isColor = true;
    EXPECT_EQ(vel::makeDsaImages(colour).status, vel::DerivedStatus::Colour);
}
