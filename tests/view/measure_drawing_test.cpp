// Measurements drawn over a pane: figures, labels and the two display switches.

#include "load/text_table.h"
#include "real_images.h"
#include "view/measure_drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vel;

namespace {

// isMeasureColour accepts a band around this colour (red above 200, green above 180, blue below
// 60), so blended edge pixels can still count.
const QColor kMeasureColour(255, 220, 0);

const DicomImage& ct() {
    // Loaded once on first use and shared by every test in this file.
    static const DicomImage img = testing_support::realImage("pydicom/test_files/CT_small.dcm");
    return img;
}

PaneTarget pane() {
    // Doubles image coordinates onto the canvas, so image point (40, 40) is drawn at pixel (80,
    // 80).
    return {&ct(), 0, 0, [](double ix, double iy, double& sx, double& sy) {
                sx = ix * 2;
                sy = iy * 2;
            }};
}

QImage drawn(const MeasureEditor& ed, bool hidden, bool annotations) {
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    drawMeasurements(p, ed, pane(), {kMeasureColour, QFont()}, hidden, annotations);
    p.end();
    return img;
}

bool isMeasureColour(QRgb c) { return qRed(c) > 200 && qGreen(c) > 180 && qBlue(c) < 60; }

int colouredPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += isMeasureColour(img.pixel(x, y));
    return n;
}

// The screen coordinates passed are the image coordinates doubled, which keeps them consistent
// with pane()'s mapping.
MeasureEditor probeAt(double x, double y) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    ed.press(pane(), x, y, x * 2, y * 2);
    return ed;
}

} // namespace

TEST(MeasureDrawing, ProbeCrossSitsOnThePoint) {
    const QImage img = drawn(probeAt(40, 40), false, true);
    EXPECT_TRUE(isMeasureColour(img.pixel(80, 80)));
    // The cross's arms reach at least 7 pixels right of and above the point.
    EXPECT_TRUE(isMeasureColour(img.pixel(87, 80)));
    EXPECT_TRUE(isMeasureColour(img.pixel(80, 73)));
    EXPECT_FALSE(isMeasureColour(img.pixel(30, 30)));
}

TEST(MeasureDrawing, SwitchesHideEverything) {
    struct Case {
        const char* name;
        bool hidden, annotations, visible;
    };
    for (const Case& c : {Case{"shown", false, true, true}, Case{"measurements hidden", true, true, false},
                          Case{"annotations off", false, false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colouredPixels(drawn(probeAt(40, 40), c.hidden, c.annotations)) > 0, c.visible);
    }
}

TEST(MeasureDrawing, OtherImagesMeasurementsAreNotDrawn) {
    MeasureEditor ed;
    ed.setTool(toolProbe);
    PaneTarget other = pane();
    // The probe is recorded on frame 3, but drawn() draws for frame 0, so nothing of it may
    // appear.
    other.frame = 3;
    ed.press(other, 40, 40, 80, 80);
    EXPECT_EQ(colouredPixels(drawn(ed, false, true)), 0);
}

TEST(MeasureDrawing, LabelsFollowTheirFormatsInTheInterfaceLanguage) {
    struct Case {
        const char* name;
        int language;
        int type;
        double value, value2;
        QString text;
    };
    // A NaN value, as a probe gives on a colour image, is printed as "nan".
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values are shown to one decimal, so 12.345 becomes 12.3. Languages 1, 3 and 9 use the unit
    // and prefix spellings shown here.
    const Case cases[] = {
        {"length", 0, toolLength, 12.345, 0, QStringLiteral("12.3 мм")},
        {"angle", 0, toolAngle, 90, 0, QStringLiteral("90.0°")},
        {"ellipse", 0, toolEllipse, 39.27, -12.34, QStringLiteral("39.3 мм²  ·  μ -12.3 HU")},
        {"deviation", 0, toolDeviation, 4.04, 0, QStringLiteral("откл. 4.0 мм")},
        {"probe on colour image", 0, toolProbe, nan, 0, QStringLiteral("nan HU")},
        {"length in English", 1, toolLength, 12.345, 0, QStringLiteral("12.3 mm")},
        {"ellipse in German", 3, toolEllipse, 39.27, -12.34, QStringLiteral("39.3 mm²  ·  μ -12.3 HU")},
        {"deviation in English", 1, toolDeviation, 4.04, 0, QStringLiteral("dev. 4.0 mm")},
        {"deviation in Chinese", 9, toolDeviation, 4.04, 0, QStringLiteral("偏差 4.0 mm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vel::selectLanguage(c.language);
        MeasureRecord rec;
        rec.type = c.type;
        rec.value = c.value;
        rec.value2 = c.value2;
        EXPECT_EQ(measureLabel(rec), c.text);
    }
    // Restores language 0 so that later tests see the default texts.
    vel::selectLanguage(0);
}

TEST(MeasureDrawing, LineInProgressFollowsTheHoverPoint) {
    MeasureEditor ed;
    ed.setTool(toolLength);
    ed.press(pane(), 10, 10, 20, 20);
    // There is no release, so the line is still being drawn. Pixel (120, 20) lies between screen
    // points (20, 20) and (200, 20).
    ed.move(pane(), 100, 10);
    const QImage img = drawn(ed, false, true);
    EXPECT_TRUE(isMeasureColour(img.pixel(120, 20)));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
