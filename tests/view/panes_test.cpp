// Pane model: effective values, stepping, sync switches, layouts, zoom, window and display operations.

#include "ui/window_presets.h"
#include "view/panes.h"

#include <gtest/gtest.h>

using namespace vel;

namespace {

// Builds `images` 2x2 images with zeroed pixels and one shared window; is16 picks 16 or 8 bits
// allocated, and instance numbers start at 1.
Series series(int images, float wc = 100, float ww = 50, bool is16 = true) {
    Series s;
    for (int i = 0; i < images; ++i) {
        DicomImage img;
        img.rows = img.columns = 2;
        img.bitsAllocated = is16 ? 16 : 8;
        img.pixels.assign(img.frameBytes(), 0);
        img.windowCenter = wc;
        img.windowWidth = ww;
        img.instanceNumber = i + 1;
        s.images.push_back(std::move(img));
    }
    return s;
}

// Series 1's window -500/0 has a zero width, which the reset test relies on; only pane 0 is
// assigned, to the five-image series 0.
struct Fixture {
    SeriesList list;
    ViewState vs;
    Fixture() {
        list.push_back(series(5));
        list.push_back(series(3, -500, 0));
        vs.paneSeries[0] = 0;
    }
};

} // namespace

TEST(FrameStepping, WrapsBothWays) {
    struct Case {
        const char* name;
        int start, delta, expected;
    };
    // Stepping wraps modulo the series length instead of clamping: from frame 2, a step of 10 over
    // five images gives (2 + 10) mod 5 = 2, and a zero step still reports success.
    for (const Case& c :
         {Case{"next on last wraps to first", 4, 1, 0}, Case{"previous on first", 0, -1, 4},
          Case{"page up on a short series", 2, 10, 2}, Case{"page down", 1, -10, 1}, Case{"stay", 3, 0, 3}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.vs.currentFrame = c.start;
        EXPECT_TRUE(stepFrame(f.vs, f.list, c.delta));
        EXPECT_EQ(effectiveFrame(f.vs, f.list, 0), c.expected);
    }
}

TEST(FrameStepping, EmptyPaneDoesNothing) {
    Fixture f;
    f.vs.paneSeries[0] = -1;
    f.vs.currentFrame = 2;
    // A pane with no series makes both calls return false and leaves currentFrame alone; an index
    // past the list behaves the same, and effectiveFrame then gives -1.
    EXPECT_FALSE(stepFrame(f.vs, f.list, 1));
    EXPECT_FALSE(setFrame(f.vs, f.list, 1));
    EXPECT_EQ(f.vs.currentFrame, 2);
    f.vs.paneSeries[0] = 7; // beyond the list
    EXPECT_FALSE(stepFrame(f.vs, f.list, 1));
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 0), -1);
}

TEST(FrameStepping, SetFrameClampsAndEffectiveFrameClampsToShorterSeries) {
    Fixture f;
    EXPECT_TRUE(setFrame(f.vs, f.list, 99));
    EXPECT_EQ(f.vs.currentFrame, 4);
    setLayout(f.vs, 1);
    f.vs.paneSeries[1] = 1; // three images: frame 4 shows the last one
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 1), 2);
}

TEST(PositionSync, OffKeepsEachPaneOnItsOwnFrame) {
    Fixture f;
    setLayout(f.vs, 1);
    f.vs.paneSeries[1] = 0;
    f.vs.sync = kSyncZoom | kSyncWl; // new pane views hold their own frame 0
    f.vs.activePane = 1;
    // Without kSyncPos a step moves the active pane only: pane 1 reaches frame 2 while pane 0
    // stays at 0.
    stepFrame(f.vs, f.list, 1);
    stepFrame(f.vs, f.list, 1);
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 1), 2);
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 0), 0);
    f.vs.activePane = 0;
    stepFrame(f.vs, f.list, 1);
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 0), 1);
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 1), 2);
    f.vs.sync = kSyncAll; // back on: every pane follows the current frame
    // Pane 1 now shows frame 1, the frame pane 0 was stepped to, not its own frame 2.
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 1), 1);
    f.vs.sync = kSyncZoom; // a cleared pane view follows the current frame again
    resetPaneView(f.vs, 1);
    EXPECT_EQ(effectiveFrame(f.vs, f.list, 1), 1);
}

TEST(ZoomAndWindowSync, OffWritesTheActivePaneOnly) {
    Fixture f;
    setLayout(f.vs, 1);
    f.vs.paneSeries[1] = 0;
    // With only kSyncPos set, setZoom and setWindow change pane 1 alone; pane 0 keeps zoom 1.0 and
    // the default centre 40.
    f.vs.sync = kSyncPos;
    f.vs.activePane = 1;
    setZoom(f.vs, f.list, ZoomCode::in);
    setWindow(f.vs, 10, 20);
    EXPECT_FLOAT_EQ(effectiveZoomPan(f.vs, 1).zoom, 1.25f);
    EXPECT_FLOAT_EQ(effectiveZoomPan(f.vs, 0).zoom, 1.0f);
    EXPECT_FLOAT_EQ(effectiveWindow(f.vs, 1).center, 10);
    EXPECT_FLOAT_EQ(effectiveWindow(f.vs, 0).center, 40);
    f.vs.sync = kSyncAll;
    EXPECT_FLOAT_EQ(effectiveZoomPan(f.vs, 1).zoom, 1.0f);
}

TEST(Zoom, DragAndStepsKeepTheirLimits) {
    struct Case {
        const char* name;
        float start;
        ZoomCode code;
        float expected;
    };
    // The expected values fit a factor of 1.25 in and 0.8 out, clamped to 0.05..40: 39 × 1.25 =
    // 48.75 becomes 40, and 0.06 × 0.8 = 0.048 becomes 0.05.
    for (const Case& c :
         {Case{"in", 1, ZoomCode::in, 1.25f}, Case{"in at the ceiling", 39, ZoomCode::in, 40},
          Case{"out", 1, ZoomCode::out, 0.8f}, Case{"out at the floor", 0.06f, ZoomCode::out, 0.05f},
          Case{"keep", 3, ZoomCode::keep, 3}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.vs.zoom = c.start;
        setZoom(f.vs, f.list, c.code);
        EXPECT_FLOAT_EQ(f.vs.zoom, c.expected);
    }
    Fixture f;
    zoomDrag(f.vs, 200); // 200 pixels down from zoom 1 reaches the floor, not a negative zoom
    EXPECT_FLOAT_EQ(f.vs.zoom, 0.05f);
    f.vs.zoom = 1;
    zoomDrag(f.vs, -50);
    EXPECT_FLOAT_EQ(f.vs.zoom, 1.5f);
}

TEST(Zoom, PercentRecentresAfterPanning) {
    Fixture f;
    // Pan is stored as a fraction, not in pixels: here 100 pixels give 0.2 and -50 pixels give
    // -0.1.
    panDrag(f.vs, 100, -50);
    EXPECT_FLOAT_EQ(f.vs.panX, 0.2f);
    EXPECT_FLOAT_EQ(f.vs.panY, -0.1f);
    // setZoomPercent divides by 100 and resets the view first, which clears the pan.
    setZoomPercent(f.vs, f.list, 200);
    EXPECT_FLOAT_EQ(f.vs.zoom, 2);
    EXPECT_FLOAT_EQ(f.vs.panX, 0);
    EXPECT_FLOAT_EQ(f.vs.panY, 0);
    EXPECT_FLOAT_EQ(f.vs.wc, 100); // the reset also takes the image's window
}

TEST(Window, SetWindowMarksOnlyExactPresets) {
    struct Case {
        float wc, ww;
        int preset;
    };
    // Only exact pairs mark a preset (40/400 is 0, -600/1500 is 1, 60/160 is 5); a width off by
    // 0.5 gives -1.
    for (const Case& c : {Case{40, 400, 0}, Case{-600, 1500, 1}, Case{60, 160, 5}, Case{300, 600, -1},
                          Case{40, 400.5f, -1}}) {
        Fixture f;
        setWindow(f.vs, c.wc, c.ww);
        EXPECT_EQ(f.vs.presetIndex, c.preset) << c.wc << "/" << c.ww;
    }
}

TEST(Window, DragWidensRightAndRaisesDownKeepingPreset) {
    Fixture f;
    applyPreset(f.vs, 1);
    // From -600/1500, 10 pixels right and 5 up give +40 width and -20 centre, four units per pixel
    // here, and the preset mark stays; a large drag left stops the width at 1.
    windowDrag(f.vs, 10, -5);
    EXPECT_FLOAT_EQ(f.vs.ww, 1540);
    EXPECT_FLOAT_EQ(f.vs.wc, -620);
    EXPECT_EQ(f.vs.presetIndex, 1);
    windowDrag(f.vs, -1000, 0);
    EXPECT_FLOAT_EQ(f.vs.ww, 1);
}

TEST(Window, PresetCyclingWraps) {
    // -1 (no preset) steps forward to 0 and back to 5, the last of six presets; 5 and 0 wrap to
    // each other.
    EXPECT_EQ(stepPreset(-1, 1), 0);
    EXPECT_EQ(stepPreset(-1, -1), 5);
    EXPECT_EQ(stepPreset(5, 1), 0);
    EXPECT_EQ(stepPreset(0, -1), 5);
    Fixture f;
    cyclePreset(f.vs, 1);
    EXPECT_EQ(f.vs.presetIndex, 0);
    cyclePreset(f.vs, -1);
    EXPECT_EQ(f.vs.presetIndex, 5);
    EXPECT_FLOAT_EQ(f.vs.ww, 160);
}

TEST(Window, CtrlMotionStepsEvery48PixelsAndRestartsAfterPause) {
    PresetMotion m;
    // Each call returns the whole 48-pixel steps gained since the last call, counted from the
    // start at 100: 147 gives 0, 148 gives 1, and going back from 250 to 148 gives -2.
    EXPECT_EQ(m.move(100, 0), 0);
    EXPECT_EQ(m.move(147, 10), 0);
    EXPECT_EQ(m.move(148, 20), 1);
    EXPECT_EQ(m.move(250, 30), 2);
    EXPECT_EQ(m.move(148, 40), -2);
    EXPECT_EQ(m.move(50, 700), 0); // after a pause the anchor restarts here
    // The gap of 660 in time counts as a pause, so 2 is measured from the new anchor 50: 48 pixels
    // left, one step back.
    EXPECT_EQ(m.move(2, 710), -1);
}

TEST(Window, EditBoxText) {
    struct Case {
        const char* text;
        bool applied;
        float wc, ww;
    };
    for (const Case& c : {Case{"50 , 350", true, 50, 350}, Case{"-600,1500", true, -600, 1500},
                          Case{"40,0", false, 0, 0}, Case{"40", false, 0, 0}, Case{"a,b", false, 0, 0},
                          Case{"40,-5", false, 0, 0}, Case{"1,2,3", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        Fixture f;
        // Preset 0 is marked so a rejected text visibly keeps it and centre 40. Accepted text
        // clears the mark even for -600,1500, which setWindow would mark as preset 1.
        f.vs.presetIndex = 0;
        EXPECT_EQ(applyWindowText(f.vs, c.text), c.applied);
        if (c.applied) {
            EXPECT_FLOAT_EQ(f.vs.wc, c.wc);
            EXPECT_FLOAT_EQ(f.vs.ww, c.ww);
            EXPECT_EQ(f.vs.presetIndex, -1);
        } else {
            EXPECT_FLOAT_EQ(f.vs.wc, 40);
            EXPECT_EQ(f.vs.presetIndex, 0);
        }
    }
}

TEST(ViewReset, TakesImageWindowWithWidthAtLeastOne) {
    Fixture f;
    f.vs.paneSeries[0] = 1; // width 0 in the file
    f.vs.zoom = 3;
    // Zoom returns to 1 and the window comes from the pane's image, its width 0 raised to 1; an
    // empty pane falls back to preset 0, 40/400.
    resetView(f.vs, f.list);
    EXPECT_FLOAT_EQ(f.vs.zoom, 1);
    EXPECT_FLOAT_EQ(f.vs.wc, -500);
    EXPECT_FLOAT_EQ(f.vs.ww, 1);
    f.vs.paneSeries[0] = -1;
    resetView(f.vs, f.list);
    EXPECT_FLOAT_EQ(f.vs.wc, 40);
    EXPECT_FLOAT_EQ(f.vs.ww, 400);
    EXPECT_EQ(f.vs.presetIndex, 0);
}

TEST(DisplayOps, RotationFlipInvertAndResetAll) {
    Fixture f;
    // Rotation counts quarter turns modulo 4: one left turn from 0 gives 3, and two right turns
    // then give 1.
    imageOp(f.vs, f.list, ImageOp::rotateLeft);
    EXPECT_EQ(f.vs.paneOps[0].rotation, 3);
    imageOp(f.vs, f.list, ImageOp::rotateRight);
    imageOp(f.vs, f.list, ImageOp::rotateRight);
    EXPECT_EQ(f.vs.paneOps[0].rotation, 1);
    imageOp(f.vs, f.list, ImageOp::flipH);
    imageOp(f.vs, f.list, ImageOp::flipV);
    imageOp(f.vs, f.list, ImageOp::invert);
    EXPECT_TRUE(f.vs.paneOps[0].flipH && f.vs.paneOps[0].flipV && f.vs.paneOps[0].invert);
    f.vs.zoom = 4;
    imageOp(f.vs, f.list, ImageOp::resetAll);
    EXPECT_EQ(f.vs.paneOps[0].rotation, 0);
    EXPECT_FALSE(f.vs.paneOps[0].flipH || f.vs.paneOps[0].flipV);
    EXPECT_TRUE(f.vs.paneOps[0].invert); // reset all keeps the inversion
    EXPECT_FLOAT_EQ(f.vs.zoom, 1);
    EXPECT_FLOAT_EQ(f.vs.wc, 100);
}

TEST(SeriesStepping, WrapsAndStartsEmptyPaneAtFirst) {
    Fixture f;
    f.vs.currentFrame = 3;
    // Stepping the series wraps over both series and restarts at frame 0; stepping back from an
    // empty pane starts at series 0, not the last.
    stepSeries(f.vs, f.list, 1);
    EXPECT_EQ(f.vs.paneSeries[0], 1);
    EXPECT_EQ(f.vs.currentFrame, 0);
    stepSeries(f.vs, f.list, 1);
    EXPECT_EQ(f.vs.paneSeries[0], 0);
    stepSeries(f.vs, f.list, -1);
    EXPECT_EQ(f.vs.paneSeries[0], 1);
    f.vs.paneSeries[0] = -1;
    stepSeries(f.vs, f.list, -1);
    EXPECT_EQ(f.vs.paneSeries[0], 0);
}

TEST(Layouts, KeepFirstPanesAndEmptyNewOnes) {
    Fixture f;
    setLayout(f.vs, 3);
    ASSERT_EQ(f.vs.paneSeries.size(), 6u);
    for (int p = 1; p < 6; ++p) f.vs.paneSeries[size_t(p)] = 1;
    f.vs.paneOps[5].rotation = 2;
    f.vs.activePane = 5;
    // Shrinking to one pane keeps pane 0's series and pulls the active pane 5 back to 0; growing
    // to six again gives the new panes -1 and fresh display ops.
    setLayout(f.vs, 0);
    EXPECT_EQ(f.vs.paneSeries, std::vector<int32_t>({0}));
    EXPECT_EQ(f.vs.activePane, 0);
    setLayout(f.vs, 3);
    EXPECT_EQ(f.vs.paneSeries, std::vector<int32_t>({0, -1, -1, -1, -1, -1}));
    EXPECT_EQ(f.vs.paneOps[5].rotation, 0);
}

TEST(SyncSwitches, F5AndToolbarButton) {
    ViewState vs;
    // The default sync is nonzero, since this toggle turns it to 0. F5 turns a partial set fully
    // on (kSyncPos becomes 7), while the button turns any nonzero set off.
    toggleSyncAll(vs);
    EXPECT_EQ(vs.sync, 0u);
    vs.sync = kSyncPos;
    toggleSyncAll(vs);
    EXPECT_EQ(vs.sync, 7u);
    vs.sync = kSyncPos;
    toggleSyncButton(vs);
    EXPECT_EQ(vs.sync, 0u);
    toggleSyncButton(vs);
    EXPECT_EQ(vs.sync, 7u);
}

TEST(VolumeSeries, ActiveOrSourceOrLargest) {
    // Series 0 has id 5 and series 3 names it as source; series 2 is the largest but 8-bit, and
    // series 4 has one image.
    SeriesList list;
    list.push_back(series(3));
    list.push_back(series(6));
    list.push_back(series(9, 0, 1, false)); // 8-bit: never a volume
    list.push_back(series(2));
    list.front().id = 5;
    list.back().sourceId = 5;
    list.push_back(series(1));
    ViewState vs;
    struct Case {
        int32_t active, expected;
    };
    // The pick is the active series, else its source (3 gives 0), else the largest 16-bit series,
    // 1 with six images, as for series 2, series 4 and an empty pane.
    for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{2, 1}, Case{4, 1}, Case{-1, 1}}) {
        vs.paneSeries[0] = c.active;
        EXPECT_EQ(volumeSeries(vs, list), c.expected) << c.active;
    }
    EXPECT_EQ(volumeSeries(vs, SeriesList{}), -1);
}
