// Results of the measuring tools on real images; expected means were computed with pydicom + numpy.

#include "real_images.h"
#include "view/measure_results.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <numbers>
#include <utility>

using namespace vel;
using testing_support::realImage;

namespace {

constexpr double kCtSpacing = 0.661468; // CT_small.dcm, both directions

// Points are appended in order and count is raised after each one, so the arrays must hold every
// point in the list.
MeasureRecord record(int type, std::initializer_list<std::pair<float, float>> points) {
    MeasureRecord rec;
    rec.type = type;
    for (const auto& [px, py] : points) {
        rec.x[rec.count] = px;
        rec.y[rec.count] = py;
        ++rec.count;
    }
    return rec;
}

// One shared load serves every test, and tests that change spacing work on a copy.
const DicomImage& ct() {
    static const DicomImage img = realImage("pydicom/test_files/CT_small.dcm");
    return img;
}

} // namespace

TEST(MeasureResults, LengthsUseThePixelSpacing) {
    struct Case {
        const char* name;
        MeasureRecord rec;
        double mm;
    };
    const Case cases[] = {
        {"horizontal length", record(toolLength, {{10, 10}, {40, 10}}), 30 * kCtSpacing},
        {"diagonal length", record(toolLength, {{0, 0}, {30, 40}}), 50 * kCtSpacing},
        {"arrow", record(toolArrow, {{5, 5}, {5, 25}}), 20 * kCtSpacing},
        {"freehand path sums its steps", record(toolFreehand, {{0, 0}, {3, 4}, {3, 14}, {9, 22}}),
         25 * kCtSpacing},
        {"open polygon", record(toolOpenPolygon, {{10, 10}, {20, 10}, {20, 30}}), 30 * kCtSpacing},
    };
    // Each case is taken by value, because computeResult writes into the record.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        computeResult(ct(), c.rec);
        EXPECT_NEAR(c.rec.value, c.mm, 1e-4);
    }
}

TEST(MeasureResults, SpacingXAppliesAcrossColumnsAndYAcrossRows) {
    DicomImage img = ct();
    img.pixelSpacingX = 0.5f;
    img.pixelSpacingY = 2.0f;
    // Ten columns at 0.5 mm is 5 mm, and ten rows at 2 mm is 20 mm.
    EXPECT_NEAR(distanceMm(img, 0, 0, 10, 0), 5.0, 1e-9);
    EXPECT_NEAR(distanceMm(img, 0, 0, 0, 10), 20.0, 1e-9);
    // The point (4, 3) lies 3 rows off a line along the columns, so 3 × 2 = 6 mm.
    EXPECT_NEAR(deviationMm(img, record(toolDeviation, {{0, 0}, {10, 0}, {4, 3}})), 6.0, 1e-9);
}

TEST(MeasureResults, AnglesFoldIntoZeroTo180) {
    struct Case {
        const char* name;
        MeasureRecord rec;
        double degrees;
    };
    const Case cases[] = {
        {"right angle by three clicks", record(toolAngle, {{0, 0}, {10, 0}, {10, 10}}), 90.0},
        {"straight angle", record(toolAngle, {{0, 5}, {10, 5}, {20, 5}}), 180.0},
        {"reflex difference folds back", record(toolAngle, {{0, 10}, {10, 10}, {0, 9}}),
         std::atan2(1.0, 10.0) * 180 / std::numbers::pi},
        {"Cobb of parallel lines", record(toolCobb, {{0, 0}, {10, 0}, {0, 20}, {10, 20}}), 0.0},
        {"Cobb of opposite directions is near 180", record(toolCobb, {{0, 0}, {10, 0}, {10, 21}, {0, 20}}),
         180.0 - std::atan2(1.0, 10.0) * 180 / std::numbers::pi},
        {"Cobb at 45 degrees", record(toolCobb, {{0, 0}, {10, 0}, {0, 0}, {10, 10}}), 45.0},
    };
    // The case is taken by value so that computeResult can fill in value.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        computeResult(ct(), c.rec);
        // For "reflex difference", the arms from vertex (10,10) are (−10, 0) and (−10, −1), about
        // 5.71°. For the opposite Cobb case, the directions (10, 0) and (−10, −1) give 180 − 5.71
        // ≈ 174.29°.
        EXPECT_NEAR(c.rec.value, c.degrees, 1e-6);
    }
}

TEST(MeasureResults, DeviationIsThePerpendicularDistance) {
    struct Case {
        const char* name;
        MeasureRecord rec;
        double mm;
    };
    const Case cases[] = {
        {"point above a horizontal line", record(toolDeviation, {{0, 10}, {50, 10}, {20, 30}}),
         20 * kCtSpacing},
        {"point beyond the segment's end", record(toolDeviation, {{0, 0}, {10, 10}, {30, 10}}),
         std::sqrt(200.0) * kCtSpacing},
        {"point on the line", record(toolDeviation, {{0, 0}, {10, 10}, {40, 40}}), 0.0},
        {"coinciding line points give 0", record(toolDeviation, {{7, 7}, {7, 7}, {40, 40}}), 0.0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        computeResult(ct(), c.rec);
        // The point (30, 10) against the line through (0,0) and (10,10) gives |30 − 10|/√2 = √200
        // ≈ 14.14. That is the distance to the infinite line, not the 20 px to the segment end.
        EXPECT_NEAR(c.rec.value, c.mm, 1e-4);
    }
}

TEST(MeasureResults, AreasAndMeanHuOnRealCt) {
    struct Case {
        const char* name;
        MeasureRecord rec;
        double areaMm2, meanHu;
    };
    const double px2 = kCtSpacing * kCtSpacing;
    const Case cases[] = {
        {"ellipse", record(toolEllipse, {{30, 40}, {70, 60}}), std::numbers::pi * 20 * 10 * px2,
         168.68998410174882},
        {"ellipse from a reversed drag", record(toolEllipse, {{70, 60}, {30, 40}}),
         std::numbers::pi * 20 * 10 * px2, 168.68998410174882},
        {"rectangle", record(toolRect, {{30, 40}, {70, 60}}), 40 * 20 * px2, 199.99242424242425},
        {"triangle", record(toolClosedPolygon, {{20, 20}, {100, 30}, {60, 90}}), 2600 * px2,
         146.92528735632183},
        {"flat ellipse has no area and no mean", record(toolEllipse, {{30, 40}, {70, 40}}), 0.0, 0.0},
        {"two-point polygon has nothing", record(toolClosedPolygon, {{20, 20}, {100, 30}}), 0.0, 0.0},
    };
    // For the ellipse, the 40 × 20 box gives semi-axes 20 and 10, so π·200 px². A zero-height box
    // gives both area and mean equal to 0.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        computeResult(ct(), c.rec);
        EXPECT_NEAR(c.rec.value, c.areaMm2, 1e-3);
        EXPECT_NEAR(c.rec.value2, c.meanHu, 1e-6);
    }
}

TEST(MeasureResults, EllipseAreaWithHalfMillimetreSpacing) {
    DicomImage img = ct();
    img.pixelSpacingX = img.pixelSpacingY = 0.5f;
    MeasureRecord rec = record(toolEllipse, {{10, 10}, {30, 20}});
    computeResult(img, rec);
    // The 20 × 10 box gives semi-axes 10 and 5, so π·50 ≈ 157.08 px², and × 0.25 mm² ≈ 39.27 mm².
    EXPECT_NEAR(rec.value, 39.27, 0.01);
}

TEST(MeasureResults, AreaOverTheImageEdgeAveragesOnlyImagePixels) {
    MeasureRecord inside = record(toolRect, {{100, 100}, {127, 127}});
    MeasureRecord over = record(toolRect, {{100, 100}, {400, 300}});
    computeResult(ct(), inside);
    computeResult(ct(), over);
    // Rows and columns past 127 are left out of the mean, so it matches the in-image part.
    EXPECT_DOUBLE_EQ(over.value2, inside.value2);
    MeasureRecord outside = record(toolRect, {{-50, -50}, {-10, -10}});
    computeResult(ct(), outside);
    // A box entirely off the image has no pixels to average and gives 0, not NaN.
    EXPECT_EQ(outside.value2, 0.0);
}

TEST(MeasureResults, ProbeReadsTheModalityValue) {
    struct Case {
        const char* name;
        float x, y;
        double hu;
        bool nan;
    };
    const Case cases[] = {
        {"pixel under a fractional point", 64.3f, 70.9f, 508.0, false},
        {"left of the image", -0.5f, 10, 0, true},
        {"right edge is outside", 128.0f, 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureRecord rec = record(toolProbe, {{c.x, c.y}});
        computeResult(ct(), rec);
        // A point off the image must give NaN: −0.5 counts as outside even though it is above −1,
        // and x = 128 is one past the last column.
        if (c.nan)
            EXPECT_TRUE(std::isnan(rec.value));
        else
            EXPECT_DOUBLE_EQ(rec.value, c.hu);
    }
}

TEST(MeasureResults, ColourImagesHaveNoValues) {
    const DicomImage rgb = realImage("pydicom/test_files/SC_rgb_small_odd.dcm");
    ASSERT_TRUE(rgb.isColor);
    MeasureRecord probe = record(toolProbe, {{1, 1}});
    MeasureRecord rect = record(toolRect, {{0, 0}, {2, 2}});
    computeResult(rgb, probe);
    computeResult(rgb, rect);
    EXPECT_TRUE(std::isnan(probe.value));
    // A colour image has no single pixel value, so the probe gives NaN and the area mean gives 0.
    EXPECT_EQ(rect.value2, 0.0);
}

TEST(MeasureResults, ImageWithoutPixelsHasNoValue) {
    DicomImage img = ct();
    img.pixels.clear();
    // With no pixel data, even an in-range point gives NaN.
    EXPECT_TRUE(std::isnan(valueUnderPixel(img, 5, 5)));
}
