// The viewport's mouse table, the series panel geometry, thumbnails and the status state.

#include "view/series_panel.h"
#include "view/status_bar.h"
#include "view/thumbnail.h"
#include "view/viewport_gestures.h"

#include <gtest/gtest.h>

using namespace vel;

namespace {

SeriesList oneSeries(int frames) {
    Series s;
    for (int i = 0; i < frames; ++i) {
        DicomImage img;
        img.rows = img.columns = 4;
        img.pixels.assign(img.frameBytes(), 0);
        s.images.push_back(std::move(img));
    }
    return {s};
}

} // namespace

TEST(Gestures, RightClickOpensMenuOnlyWithinSixPixels) {
    struct Case {
        int moveBy;
        bool menu;
    };
    for (const Case& c : {Case{0, true}, Case{5, true}, Case{6, true}, Case{7, false}}) {
        SCOPED_TRACE(c.moveBy);
        SeriesList list = oneSeries(3);
        ViewState vs;
        vs.paneSeries[0] = 0;
        ViewportGestures g;
        g.press(vs, list, 400, 300, MouseButton::Right, 100, 100);
        g.move(vs, list, 100 + c.moveBy, 100, false, 0);
        EXPECT_EQ(g.release(MouseButton::Right, 100 + c.moveBy, 100).contextMenu, c.menu);
        EXPECT_FLOAT_EQ(vs.zoom, 1); // horizontal motion never zooms
    }
}

TEST(Gestures, RightDragZoomsOnceItIsADrag) {
    SeriesList list = oneSeries(3);
    ViewState vs;
    vs.paneSeries[0] = 0;
    ViewportGestures g;
    g.press(vs, list, 400, 300, MouseButton::Right, 100, 100);
    g.move(vs, list, 100, 104, false, 0); // still a click candidate
    EXPECT_FLOAT_EQ(vs.zoom, 1);
    g.move(vs, list, 100, 90, false, 0); // 14 pixels up from the last event: drag, zoom in
    EXPECT_FLOAT_EQ(vs.zoom, 1.14f);
    EXPECT_FALSE(g.release(MouseButton::Right, 100, 90).contextMenu);
}

TEST(Gestures, WheelWrapsAndCtrlWheelCyclesPresets) {
    SeriesList list = oneSeries(3);
    ViewState vs;
    vs.paneSeries[0] = 0;
    vs.currentFrame = 2;
    ViewportGestures g;
    EXPECT_TRUE(g.wheel(vs, list, -120, false).frameChanged); // towards the user on the last frame
    EXPECT_EQ(vs.currentFrame, 0);
    g.wheel(vs, list, 120, false);
    EXPECT_EQ(vs.currentFrame, 2);
    g.wheel(vs, list, -120, true);
    EXPECT_EQ(vs.presetIndex, 0);
    g.wheel(vs, list, 120, true);
    g.wheel(vs, list, 120, true);
    EXPECT_EQ(vs.presetIndex, 4);
}

// A touchpad or high-resolution wheel sends fractions of a notch; frames move by whole notches only.
TEST(Gestures, HighResolutionWheelStepsByAccumulatedNotches) {
    SeriesList list = oneSeries(10);
    ViewState vs;
    vs.paneSeries[0] = 0;
    ViewportGestures g;
    EXPECT_FALSE(g.wheel(vs, list, -40, false).frameChanged);
    EXPECT_FALSE(g.wheel(vs, list, -40, false).frameChanged);
    EXPECT_EQ(vs.currentFrame, 0);
    EXPECT_TRUE(g.wheel(vs, list, -40, false).frameChanged);
    EXPECT_EQ(vs.currentFrame, 1);
    g.wheel(vs, list, -300, false); // two and a half notches
    EXPECT_EQ(vs.currentFrame, 3);
    g.wheel(vs, list, -60, false); // the half left over completes a third
    EXPECT_EQ(vs.currentFrame, 4);
    g.wheel(vs, list, 100, false);
    g.wheel(vs, list, -100, false); // back and forth within a notch: nothing
    EXPECT_EQ(vs.currentFrame, 4);
    g.wheel(vs, list, 60, true);
    EXPECT_EQ(vs.presetIndex, -1);
    g.wheel(vs, list, 60, true);
    EXPECT_NE(vs.presetIndex, -1);
    EXPECT_EQ(vs.currentFrame, 4);
}

TEST(Gestures, BrowseDragStepsEveryTwelvePixelsAndPressActivatesPane) {
    SeriesList list = oneSeries(10);
    ViewState vs;
    setLayout(vs, 1);
    vs.paneSeries = {0, 0};
    ViewportGestures g;
    g.press(vs, list, 400, 300, MouseButton::Left, 50, 200); // lower pane
    EXPECT_EQ(vs.activePane, 1);
    g.move(vs, list, 50, 189, false, 0);
    EXPECT_EQ(vs.currentFrame, 0);
    g.move(vs, list, 50, 176, false, 0); // 24 pixels up in total: two frames forward
    EXPECT_EQ(vs.currentFrame, 2);
    g.move(vs, list, 50, 200, false, 0); // back down: two frames back
    EXPECT_EQ(vs.currentFrame, 0);
    g.release(MouseButton::Left, 50, 200);
}

TEST(Gestures, MiddleDragChangesTheWindow) {
    SeriesList list = oneSeries(2);
    ViewState vs;
    ViewportGestures g;
    g.press(vs, list, 400, 300, MouseButton::Middle, 10, 10);
    g.move(vs, list, 20, 15, false, 0);
    EXPECT_FLOAT_EQ(vs.ww, 440);
    EXPECT_FLOAT_EQ(vs.wc, 60);
}

TEST(SeriesPanel, CardsBelowThePanelAreNotHit) {
    PanelGeometry g{40, 700, 180, 1.0};
    QRect first = seriesCardRect(g, 0);
    EXPECT_EQ(first.top(), 40 + 2 * 56 + 3 * 8);
    EXPECT_EQ(seriesCardAt(g, 30, first.center().x(), first.center().y()), 0);
    int visible = 0;
    while (seriesCardRect(g, visible).top() < g.bottom) ++visible;
    ASSERT_LT(visible, 30);
    QRect hidden = seriesCardRect(g, visible);
    EXPECT_EQ(seriesCardAt(g, 30, hidden.center().x(), hidden.top() + 1), -1);
    EXPECT_EQ(seriesCardAt(g, 30, 2, first.center().y()), -1); // the margin is not a card
}

TEST(StatusState, ProgressAndMessageLimits) {
    StatusState s;
    s.setProgress(150);
    EXPECT_EQ(s.progress, 100);
    s.setProgress(-5);
    EXPECT_EQ(s.progress, -1);
    s.setMessage(QString(300, 'x'));
    EXPECT_EQ(s.message.size(), 159);
    for (int i = 0; i < 26; ++i) s.advance();
    EXPECT_EQ(s.phase, 4);
}

TEST(Thumbnail, AreaAverageThroughTheWindow) {
    DicomImage img;
    img.columns = 384;
    img.rows = 192;
    img.bitsAllocated = 16;
    img.windowCenter = 100;
    img.windowWidth = 200;
    img.pixels.resize(img.frameBytes());
    // Columns alternate 0 and 200: each 2x2 cell averages to 100, the window's centre.
    for (uint32_t y = 0; y < img.rows; ++y)
        for (uint32_t x = 0; x < img.columns; ++x) img.pixels[2 * (y * img.columns + x)] = x % 2 ? 200 : 0;
    QImage t = makeThumbnail(img);
    ASSERT_EQ(t.size(), QSize(192, 96));
    EXPECT_EQ(qGray(t.pixel(10, 10)), 128);
    img.monochrome1 = true;
    img.windowCenter = 150;
    EXPECT_EQ(qGray(makeThumbnail(img).pixel(0, 0)), 191); // 0.25 of the window, inverted

    DicomImage tall;
    tall.columns = 10;
    tall.rows = 1000;
    tall.bitsAllocated = 8;
    tall.pixels.assign(tall.frameBytes(), 200); // no window: centre 128 and the width floor of 1
    QImage tt = makeThumbnail(tall);
    EXPECT_EQ(tt.size(), QSize(2, 192));
    EXPECT_EQ(qGray(tt.pixel(0, 0)), 255);
    tall.pixels.resize(5);
    EXPECT_TRUE(makeThumbnail(tall).isNull());
}
