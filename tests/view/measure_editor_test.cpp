// What presses, motion, releases and keys do to the measurement list, on a real CT image.

#include "real_images.h"
#include "view/measure_editor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace vel;
using testing_support::realImage;

namespace {

// Drives a MeasureEditor through presses, motion, releases and keys on a real 128-pixel CT image,
// and checks which records it keeps and what they hold. Each pane maps image point (ix, iy) to
// screen point (2·ix + 10, 2·iy + 10), so reach and closing tests are in screen pixels while point
// coordinates stay in image pixels. click() supplies both coordinate kinds to press and then
// releases at the same point. Length results are checked against the file's 0.661468 mm pixel
// spacing.
constexpr double kScale = 2.0; // screen pixels per image pixel in these panes

// A function-local static loads the image once and shares it across every test, since PaneTarget
// holds a pointer to it.
const DicomImage& ct() {
    static const DicomImage img = realImage("pydicom/test_files/CT_small.dcm"); // 0.661468 mm pixels
    return img;
}

PaneTarget pane(int32_t series = 0, int32_t frame = 0) {
    // The lambda must match the screen coordinates passed to press, because the editor measures
    // closing and eraser distances in screen pixels.
    return {&ct(), series, frame, [](double ix, double iy, double& sx, double& sy) {
                sx = ix * kScale + 10;
                sy = iy * kScale + 10;
            }};
}

// One click: press and release at image point (x, y).
void click(MeasureEditor& ed, double x, double y, const PaneTarget& p = pane()) {
    // Press takes the image point and its screen point, which must agree with pane()'s mapping.
    ed.press(p, x, y, x * kScale + 10, y * kScale + 10);
    ed.release(p, x, y);
}

std::u16string labelOf(const MeasureRecord& rec) { return rec.label; }

} // namespace

TEST(MeasureEditor, ClickClickAndDragLinesGiveTheSameRecord) {
    MeasureEditor clicks, drag;
    clicks.setTool(toolLength);
    drag.setTool(toolLength);
    click(clicks, 10, 10);
    // Between the two clicks only motion happens, so the record is made by the second click and
    // not by a drag.
    clicks.move(pane(), 40, 50);
    click(clicks, 40, 50);
    drag.press(pane(), 10, 10, 30, 30);
    drag.move(pane(), 25, 30);
    drag.move(pane(), 40, 50);
    drag.release(pane(), 40, 50);
    ASSERT_EQ(clicks.records().size(), 1u);
    ASSERT_EQ(drag.records().size(), 1u);
    const MeasureRecord &a = clicks.records()[0], &b = drag.records()[0];
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(a.x[1], b.x[1]);
    EXPECT_EQ(a.y[1], b.y[1]);
    // The line runs 30 by 40 pixels, so 50 px, and 50 × 0.661468 ≈ 33.073 mm.
    EXPECT_NEAR(a.value, 50 * 0.661468, 1e-4);
    EXPECT_DOUBLE_EQ(a.value, b.value);
}

TEST(MeasureEditor, LinesShorterThanHalfAMillimetreAreDropped) {
    struct Case {
        const char* name;
        int tool;
        double dx;
        size_t kept;
    };
    // 0.7 px = 0.46 mm, 0.8 px = 0.53 mm at this spacing.
    for (const Case& c :
         {Case{"short length", toolLength, 0.7, 0}, Case{"length just long enough", toolLength, 0.8, 1},
          Case{"short arrow", toolArrow, 0.7, 0}}) {
        SCOPED_TRACE(c.name);
        MeasureEditor ed;
        ed.setTool(c.tool);
        // The screen point (50, 50) is 20·2 + 10 for image point (20, 20).
        ed.press(pane(), 20, 20, 50, 50);
        ed.move(pane(), 20 + c.dx, 20);
        ed.release(pane(), 20 + c.dx, 20);
        EXPECT_EQ(ed.records().size(), c.kept);
        // A dropped line also leaves nothing in progress.
        EXPECT_FALSE(ed.pending());
    }
}

TEST(MeasureEditor, ArrowAndCursorLabels) {
    MeasureEditor ed;
    ed.setTool(toolArrow);
    ed.press(pane(), 0, 0, 10, 10);
    ed.move(pane(), 30, 40);
    ed.release(pane(), 30, 40);
    ed.setTool(toolCursor3d);
    click(ed, 64.3, 70.9);
    ASSERT_EQ(ed.records().size(), 2u);
    // 50 px × 0.661468 = 33.07 mm, which is shown with one decimal.
    EXPECT_EQ(labelOf(ed.records()[0]), u"33.1 мм");
    // 64.3 × 0.661468 ≈ 42.53 and 70.9 × 0.661468 ≈ 46.90 give the millimetre position, followed
    // by the value under the pixel.
    EXPECT_EQ(labelOf(ed.records()[1]), u"42.5; 46.9 мм · 508.0 HU");
}

TEST(MeasureEditor, ClickToolsFinishAtTheirClickCount) {
    struct Case {
        const char* name;
        int tool, clicks;
    };
    for (const Case& c :
         {Case{"angle", toolAngle, 3}, Case{"Cobb", toolCobb, 4}, Case{"deviation", toolDeviation, 3},
          Case{"closed polygon at 64 points", toolClosedPolygon, 64},
          Case{"open polygon at 64 points", toolOpenPolygon, 64}}) {
        SCOPED_TRACE(c.name);
        MeasureEditor ed;
        ed.setTool(c.tool);
        for (int i = 0; i < c.clicks; ++i) {
            // The record must not appear before the last required click.
            EXPECT_TRUE(ed.records().empty());
            // A zigzag, so no click lands near the first or last point.
            click(ed, 5 + (i % 8) * 14, 5 + (i / 8) * 14 + (i % 2) * 5);
        }
        ASSERT_EQ(ed.records().size(), 1u);
        EXPECT_EQ(ed.records()[0].count, c.clicks);
        EXPECT_FALSE(ed.pending());
    }
}

TEST(MeasureEditor, AngleByThreeClicks) {
    MeasureEditor ed;
    ed.setTool(toolAngle);
    click(ed, 0, 0);
    click(ed, 10, 0);
    click(ed, 10, 10);
    ASSERT_EQ(ed.records().size(), 1u);
    EXPECT_NEAR(ed.records()[0].value, 90.0, 1e-9);
}

TEST(MeasureEditor, PolygonsCloseNearTheirEndPoints) {
    MeasureEditor ed;
    ed.setTool(toolClosedPolygon);
    click(ed, 20, 20);
    click(ed, 100, 30);
    click(ed, 60, 90);
    // The image distance is √(2² + 1²) ≈ 2.24, which is about 4.47 screen pixels at scale 2, so
    // this click closes the polygon and is not added.
    click(ed, 22, 21); // 4.5 screen pixels from the first point
    ASSERT_EQ(ed.records().size(), 1u);
    EXPECT_EQ(ed.records()[0].count, 3);
    // The shoelace area of (20,20), (100,30), (60,90) is |−1400 + 7200 − 600| / 2 = 2600 px²,
    // multiplied by the spacing squared.
    EXPECT_NEAR(ed.records()[0].value, 2600 * 0.661468 * 0.661468, 1e-3);

    ed.setTool(toolOpenPolygon);
    click(ed, 10, 10);
    click(ed, 20, 10);
    // This point is √2 image pixels (≈ 2.8 screen pixels) from (20, 10), so the path finishes with
    // two points.
    click(ed, 21, 11); // near the last point
    ASSERT_EQ(ed.records().size(), 2u);
    EXPECT_EQ(ed.records()[1].count, 2);
}

TEST(MeasureEditor, KeyboardFinishesAndTrimsPolygons) {
    MeasureEditor ed;
    ed.setTool(toolClosedPolygon);
    click(ed, 10, 10);
    click(ed, 50, 10);
    ed.finishPolygon(pane()); // two points are not enough
    EXPECT_TRUE(ed.pending());
    click(ed, 50, 50);
    click(ed, 10, 50);
    // Backspace drops the newest point, (10, 50), and leaves 3 points.
    ed.backspace(pane());
    EXPECT_EQ(ed.inProgress().count, 3);
    ed.finishPolygon(pane());
    ASSERT_EQ(ed.records().size(), 1u);
    EXPECT_EQ(ed.records()[0].count, 3);

    click(ed, 30, 30);
    ed.backspace(pane()); // the only point: cancels
    EXPECT_FALSE(ed.pending());
    EXPECT_EQ(ed.records().size(), 1u);
}

TEST(MeasureEditor, EscCancelsThenDeletesTheImagesNewest) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    click(ed, 5, 5);
    // This probe goes on frame 1, so it belongs to a different image from pane().
    click(ed, 6, 6, pane(0, 1)); // on another image
    ed.setTool(toolClosedPolygon);
    click(ed, 10, 10);
    click(ed, 40, 10);
    // The first Esc only cancels the polygon in progress.
    ed.escape(pane());
    EXPECT_FALSE(ed.pending());
    EXPECT_EQ(ed.records().size(), 2u);
    // The second Esc removes the newest record on pane()'s image, the frame-0 probe, and leaves
    // the frame-1 one.
    ed.escape(pane());
    ASSERT_EQ(ed.records().size(), 1u);
    EXPECT_EQ(ed.records()[0].frame, 1);
    ed.escape(pane()); // nothing left on this image
    EXPECT_EQ(ed.records().size(), 1u);
}

TEST(MeasureEditor, ChangingTheToolCancels) {
    MeasureEditor ed;
    ed.setTool(toolAngle);
    click(ed, 10, 10);
    // Setting the same tool again still cancels the first click.
    ed.setTool(toolAngle);
    EXPECT_FALSE(ed.pending());
    click(ed, 20, 20);
    click(ed, 30, 20);
    // The remaining two clicks start a new angle, which needs three clicks.
    EXPECT_TRUE(ed.records().empty());
}

TEST(MeasureEditor, PressOnAnotherImageStartsAfresh) {
    struct Case {
        const char* name;
        PaneTarget other;
    };
    for (const Case& c : {Case{"another frame", pane(0, 1)}, Case{"another series", pane(1, 0)}}) {
        SCOPED_TRACE(c.name);
        MeasureEditor ed;
        ed.setTool(toolAngle);
        click(ed, 10, 10);
        click(ed, 20, 10);
        // A click on a different image discards the two-point angle and starts a new one there.
        click(ed, 30, 30, c.other);
        ASSERT_TRUE(ed.pending());
        EXPECT_EQ(ed.inProgress().count, 1);
        EXPECT_EQ(ed.inProgress().series, c.other.series);
        EXPECT_EQ(ed.inProgress().frame, c.other.frame);
        EXPECT_TRUE(ed.records().empty());
    }
}

TEST(MeasureEditor, BoxesNormaliseAndDropEmptyDrags) {
    MeasureEditor ed;
    ed.setTool(toolEllipse);
    // Dragging from the lower right (70, 60) to the upper left (30, 40) must store the corners in
    // the order min, then max.
    ed.press(pane(), 70, 60, 150, 130);
    ed.move(pane(), 30, 40);
    ed.release(pane(), 30, 40);
    ed.setTool(toolRect);
    ed.press(pane(), 30, 40, 70, 90);
    // A press and release at the same point makes an empty rectangle, which is dropped.
    ed.release(pane(), 30, 40);
    ASSERT_EQ(ed.records().size(), 1u);
    const MeasureRecord& e = ed.records()[0];
    EXPECT_EQ(e.x[0], 30.f);
    EXPECT_EQ(e.y[0], 40.f);
    EXPECT_EQ(e.x[1], 70.f);
    EXPECT_EQ(e.y[1], 60.f);
    // The mean over the ellipse equals the value computed for the same box in
    // measure_results_test.
    EXPECT_NEAR(e.value2, 168.68998410174882, 1e-6);
}

TEST(MeasureEditor, FreehandStepsAndLimit) {
    MeasureEditor ed;
    ed.setTool(toolFreehand);
    ed.press(pane(), 0, 0, 10, 10);
    ed.move(pane(), 0.5, 0); // within 0.7 px: not kept
    EXPECT_EQ(ed.inProgress().count, 1);
    // Every step differs by at least one pixel in x, or in both x and y at the wrap, so each
    // motion adds a point until the path reaches its limit.
    for (int i = 1; i < 700; ++i) ed.move(pane(), (i % 100) * 1.0, (i / 100) * 1.0 + (i % 2));
    EXPECT_EQ(ed.inProgress().count, kMeasureMaxPoints);
    ed.move(pane(), 500, 500); // clamped to the image, but the path is full
    ed.release(pane(), 500, 500);
    ASSERT_EQ(ed.records().size(), 1u);
    EXPECT_GT(ed.records()[0].value, 0.0);

    ed.press(pane(), 5, 5, 20, 20);
    // A path with a single point has no length and is not kept.
    ed.release(pane(), 5, 5); // one point: dropped
    EXPECT_EQ(ed.records().size(), 1u);
}

TEST(MeasureEditor, PressesOffTheImageDoNothing) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    // Image x = −1 is left of the image, and y = 128 is one row past the last row, 127.
    click(ed, -1, 5);
    click(ed, 5, 128);
    EXPECT_TRUE(ed.records().empty());
    ed.setTool(toolPan);
    // The pan tool does not handle presses, so press returns false.
    EXPECT_FALSE(ed.press(pane(), 5, 5, 20, 20));
}

TEST(MeasureEditor, EraserRemovesTheNearestWithinReach) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    // The eraser below finds records by these screen points.
    click(ed, 10, 10); // screen (30, 30)
    click(ed, 20, 10); // screen (50, 30)
    click(ed, 21, 10, pane(1, 0));
    ed.setTool(toolEraser);
    // The eraser acts on press alone, with no release.
    ed.press(pane(), 0, 0, 300, 300); // far from everything
    EXPECT_EQ(ed.records().size(), 3u);
    // Screen (45, 30) is 5 px from (50, 30) and 15 px from (30, 30), so the probe at image (20,
    // 10) goes.
    ed.press(pane(), 0, 0, 45, 30);
    ASSERT_EQ(ed.records().size(), 2u);
    EXPECT_EQ(ed.records()[0].x[0], 10.f);
    // The record on series 1 is on another image and is left alone.
    EXPECT_EQ(ed.records()[1].series, 1);
}

// A re-sort leaves the records alone: they name their series by id (series_changes_test).
TEST(MeasureEditor, LoadsClear) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    click(ed, 5, 5, pane(0));
    click(ed, 5, 5, pane(2));
    // Records on every series are removed, not only those on pane()'s.
    ed.clearForLoad();
    EXPECT_TRUE(ed.records().empty());
}

TEST(MeasureEditor, TextSkipsLeadingSpacesAndKeeps95Characters) {
    MeasureEditor ed;
    // Text that is only spaces adds no record.
    ed.addText(pane(), 3, 4, u"   ");
    EXPECT_TRUE(ed.records().empty());
    ed.addText(pane(), 3, 4, u"  опухоль");
    // 120 characters are cut to 95.
    ed.addText(pane(), 3, 4, std::u16string(120, u'x'));
    ASSERT_EQ(ed.records().size(), 2u);
    EXPECT_EQ(labelOf(ed.records()[0]), u"опухоль");
    EXPECT_EQ(labelOf(ed.records()[1]).size(), 95u);
}

TEST(MeasureEditor, DeleteAllRemovesEveryImagesMeasurements) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    click(ed, 5, 5, pane(0));
    click(ed, 5, 5, pane(3, 2));
    ed.deleteAll();
    EXPECT_TRUE(ed.records().empty());
}
