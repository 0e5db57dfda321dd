// The frame slider: value changes by buttons, auto-repeat, track, wheel and keys, and who is told.

#include "app/frame_slider.h"
#include "ui/fonts.h"

#include "qt_app.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <optional>

namespace {

using testing_support::qtApp;

class Slider : public testing::Test {
  protected:
    // The slider is held in a std::optional and built here, after qtApp(), because a plain member
    // would be constructed with the fixture, before the application object exists.
    void SetUp() override {
        qtApp();
        // The geometry checked below assumes theme 0's sizes at 38×200 with a range of 77.
        slider.emplace(vel::themeAt(0));
        slider->resize(38, 200);
        slider->setRange(77);
        // Passing false sets the start value without a report, so `told` holds only the changes a
        // test makes itself.
        slider->setValue(20, false);
        // Each reported value is appended here, so tests can check both which changes were
        // reported and that values that did not change were not reported again.
        slider->onUserChange = [this](int v) { told.push_back(v); };
    }

    std::optional<vel::FrameSlider> slider;
    std::vector<int> told;
};

// Hits on the track are not limited to trackTop…trackBottom: (2,35) lies above 48 and (30,138)
// below 124, yet both hit the track; only points past the down button (y 190) hit nothing.
TEST_F(Slider, PartsSitWhereTheSizesSay) {
    EXPECT_EQ(slider->upButton(), QRect(3, 6, 32, 26));
    EXPECT_EQ(slider->downButton(), QRect(3, 140, 32, 26));
    EXPECT_EQ(slider->trackTop(), 48);
    EXPECT_EQ(slider->trackBottom(), 124);
    using Part = vel::FrameSlider::Part;
    struct Case {
        QPoint at;
        Part part;
    };
    for (const Case& c : {Case{{19, 10}, Part::Up}, Case{{19, 150}, Part::Down}, Case{{2, 35}, Part::Track},
                          Case{{30, 138}, Part::Track}, Case{{19, 190}, Part::None}}) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(slider->hitTest(c.at), c.part);
    }
    // At 90 pixels high the buttons leave no room, so trackBottom collapses onto trackTop (48).
    slider->resize(38, 90);
    EXPECT_EQ(slider->trackBottom(), 48) << "a short slider keeps a zero-length track";
    testing_support::mouse(*slider, QEvent::MouseButtonPress, {19, 60});
    testing_support::mouse(*slider, QEvent::MouseButtonRelease, {19, 60});
    EXPECT_EQ(slider->value(), 20) << "a press on a zero-length track changes nothing";
}

// Down and Up step by 1, PageDown and PageUp by 10, and End and Home jump to 77 and 1. The trace
// is 20→21→20→30→20→77, then 77 again at the end, then 1, 1, 1.
TEST_F(Slider, KeysStepAndJump) {
    struct Case {
        int key;
        int expected;
    };
    for (const Case& c : {Case{Qt::Key_Down, 21}, Case{Qt::Key_Up, 20}, Case{Qt::Key_PageDown, 30},
                          Case{Qt::Key_PageUp, 20}, Case{Qt::Key_End, 77}, Case{Qt::Key_PageDown, 77},
                          Case{Qt::Key_Home, 1}, Case{Qt::Key_Up, 1}, Case{Qt::Key_PageUp, 1}}) {
        SCOPED_TRACE(c.key);
        testing_support::key(*slider, c.key);
        EXPECT_EQ(slider->value(), c.expected);
    }
    // Unchanged values at the ends are not reported again.
    EXPECT_EQ(told, (std::vector<int>{21, 20, 30, 20, 77, 1}));
}

// A delta of −120 is one notch towards the user and gives +1 (20→21). +240 is two notches back
// (21→19). A −60 is kept until a second −60 completes the notch (19, then 20).
TEST_F(Slider, WheelTowardsTheUserAdvances) {
    testing_support::wheel(*slider, {19, 80}, -120);
    EXPECT_EQ(slider->value(), 21);
    testing_support::wheel(*slider, {19, 80}, 240);
    EXPECT_EQ(slider->value(), 19);
    // Fine-grained wheels add up to whole notches.
    testing_support::wheel(*slider, {19, 80}, -60);
    EXPECT_EQ(slider->value(), 19);
    testing_support::wheel(*slider, {19, 80}, -60);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(told, (std::vector<int>{21, 19, 20}));
}

// With 76 pixels for 77 values, the value is y − 47: y=86 gives 39 and y=100 gives 53. y=190 lies
// past the track and clamps to 77.
TEST_F(Slider, TrackPressMovesToThePointerAndDragFollows) {
    // Track 48…124 holds values 1…77, one pixel a value.
    testing_support::mouse(*slider, QEvent::MouseButtonPress, {19, 86});
    EXPECT_EQ(slider->value(), 39);
    testing_support::mouse(*slider, QEvent::MouseMove, {25, 100});
    EXPECT_EQ(slider->value(), 53);
    testing_support::mouse(*slider, QEvent::MouseMove, {25, 190});
    EXPECT_EQ(slider->value(), 77);
    // After the release, moves no longer drag the value.
    testing_support::mouse(*slider, QEvent::MouseButtonRelease, {25, 190});
    testing_support::mouse(*slider, QEvent::MouseMove, {25, 60});
    EXPECT_EQ(slider->value(), 77);
    EXPECT_EQ(told, (std::vector<int>{39, 53, 77}));
    EXPECT_DOUBLE_EQ(slider->thumbY(), 124);
}

// The press steps once at once (20→21), and repeats begin only after kRepeatDelayMs. The upper
// bound counts the press step plus one step per interval over the rest of the second.
TEST_F(Slider, HeldButtonRepeatsAfterTheDelay) {
    testing_support::mouse(*slider, QEvent::MouseButtonPress, slider->downButton().center());
    EXPECT_EQ(slider->value(), 21);
    testing_support::spin(vel::FrameSlider::kRepeatDelayMs - 100);
    EXPECT_EQ(slider->value(), 21) << "no repeat before the delay";
    testing_support::spin(1000 - (vel::FrameSlider::kRepeatDelayMs - 100));
    // One second: the press, then a step at 400 ms and one every 45 ms; a loaded machine may lag.
    EXPECT_GE(slider->value(), 23);
    EXPECT_LE(slider->value(),
              21 + 1 + (1000 - vel::FrameSlider::kRepeatDelayMs) / vel::FrameSlider::kRepeatIntervalMs);
    testing_support::mouse(*slider, QEvent::MouseButtonRelease, slider->downButton().center());
    const int released = slider->value();
    testing_support::spin(150);
    EXPECT_EQ(slider->value(), released);
    // Each repeat is reported on its own, so the number of reports equals the total distance moved
    // from 20.
    EXPECT_EQ(told.back(), released);
    EXPECT_EQ(int(told.size()), released - 20);
}

// Values given by the program are clamped into 1…range. Shrinking the range pulls the value in,
// and a range of 0 becomes 1. None of these report unless asked. addValue always reports: 7 − 3 =
// 4.
TEST_F(Slider, ProgramChangesClampAndNotifyOnlyWhenAsked) {
    slider->setValue(500, false);
    EXPECT_EQ(slider->value(), 77);
    slider->setRange(10);
    EXPECT_EQ(slider->value(), 10);
    slider->setRange(0);
    EXPECT_EQ(slider->range(), 1);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_TRUE(told.empty());
    slider->setRange(50);
    slider->setValue(7, true);
    slider->addValue(-3);
    EXPECT_EQ(told, (std::vector<int>{7, 4}));
    EXPECT_DOUBLE_EQ(vel::FrameSlider(vel::themeAt(0)).thumbY(), 48) << "range 1 puts the thumb at the top";
}

// Each theme's PNG is kept in the temp folder for inspection. The pixel checks are the border at
// the left edge and the accent near the thumb. A summed RGB distance under 40 tolerates
// antialiasing.
TEST_F(Slider, RendersEachStyle) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "veldor-slider";
    std::filesystem::create_directories(out);
    vel::loadEmbeddedFonts();
    for (int theme : {0, 1, 2, 4}) {
        const vel::Theme& t = vel::themeAt(theme);
        SCOPED_TRACE(theme);
        slider->setTheme(t);
        slider->resize(t.sliderWidth, 400);
        slider->setValue(40, false);
        const QImage image = slider->grab().toImage();
        ASSERT_TRUE(image.save(
            QString::fromStdString((out / ("slider-" + std::to_string(t.sliderStyle) + ".png")).string())));
        EXPECT_EQ(image.pixelColor(0, 200), vel::qcolor(t.c[vel::cBorder]));
        // The thumb in the accent colour at its place on the track.
        const QColor accent = vel::qcolor(t.c[vel::cAccent]);
        // Right of the value text (pill, halo), on the ring (disc) or on the bar (ruler).
        const int offset[] = {11, 9, 10, 9};
        // offset is indexed by the theme's sliderStyle, so each style picks its own shift right of
        // the centre line.
        const QPoint thumb(t.sliderWidth / 2 + offset[t.sliderStyle], int(slider->thumbY()));
        const QColor at = image.pixelColor(thumb);
        EXPECT_LT(std::abs(at.red() - accent.red()) + std::abs(at.green() - accent.green()) +
                      std::abs(at.blue() - accent.blue()),
                  40)
            << at.name().toStdString();
    }
}

} // namespace
