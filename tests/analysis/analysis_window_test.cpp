/*
 * Tests two analysis dialogs by driving them with synthetic clicks, wheel turns and key presses.
 * The layout is read back through geometry accessors such as rowOf, opacityButton and plotBox, so
 * each test aims at a real control rather than a fixed coordinate. FusionPicker is checked for its
 * default choice, its scrolling list, its opacity buttons, its hit-test codes and the modal run
 * through pickFusionOverlay. TicWindow is checked for where points land, for degenerate curves,
 * and for copying and saving its values. Colour checks grab the widget into a QImage and compare
 * pixels with the default theme accent.
 */
#include "analysis/ui/fusion_picker.h"
#include "analysis/ui/tic_window.h"
#include "load/text_table.h"
#include "qt_app.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>
#include <QTimer>

#include <fstream>
#include <sstream>

using namespace testing_support;

namespace {

QStringList names(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << vel::fusionRowText(i, "Series " + std::to_string(i));
    return out;
}

// grab renders the widget off screen, so pixel checks work without showing a window.
QImage shot(QWidget& w) { return w.grab().toImage(); }

// Reads the whole saved file into one string, so the CSV can be compared in a single check.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(FusionPicker, ListsTheOtherSeriesAndPicksByClick) {
    qtApp();
    vel::FusionPicker picker(nullptr, 0, names(4));
    EXPECT_EQ(picker.size(), QSize(470, 380));
    EXPECT_EQ(picker.selected(), 1); // the lowest index that is not the base
    EXPECT_EQ(picker.alphaIndex(), 4);
    EXPECT_FLOAT_EQ(picker.opacity(), 0.5f);
    // Rows start at y 60 and are 26 pixels apart. Row 3 sits only two slots below row 1 because
    // the base row 0 takes no slot.
    EXPECT_EQ(picker.rowOf(1).top(), 60);
    EXPECT_EQ(picker.rowOf(3).top(), 60 + 2 * 26);
    click(picker, picker.rowOf(3).center());
    EXPECT_EQ(picker.selected(), 3);
    click(picker, picker.opacityButton(8).center());
    EXPECT_EQ(picker.alphaIndex(), 8);
    EXPECT_FLOAT_EQ(picker.opacity(), 0.9f);
    // Opacity buttons hit-test to their own index, apply to 10, cancel to 11 and the point (460,
    // 10) to 12; empty space gives -1.
    EXPECT_EQ(picker.hitTest(picker.opacityButton(6).center()), 6);
    EXPECT_EQ(picker.hitTest(picker.applyButton().center()), 10);
    EXPECT_EQ(picker.hitTest(picker.cancelButton().center()), 11);
    EXPECT_EQ(picker.hitTest({460, 10}), 12);
    EXPECT_EQ(picker.hitTest({440, 300}), -1);
    // The chosen opacity button is drawn in the accent colour, the others are not.
    const QImage image = shot(picker);
    const QColor accent = vel::ThemeColours{}.accent;
    // The pixel is read 4 px inside the button's corner.
    EXPECT_EQ(QColor(image.pixel(picker.opacityButton(8).topLeft() + QPoint(4, 4))), accent);
    EXPECT_NE(QColor(image.pixel(picker.opacityButton(4).topLeft() + QPoint(4, 4))), accent);
    EXPECT_EQ(QString::fromUtf8("3 · Series 2"), names(3)[2]);
}

// Five rows fit the box: the wheel brings the others in (within the list's ends), a click picks a
// row scrolled in, and the arrow keys move the choice past the base series, scrolling with it.
TEST(FusionPicker, ScrollsToTheSeriesBelowTheBox) {
    qtApp();
    // Base 2 among 12 names leaves 11 rows, of which 5 fit. Each -120 wheel step scrolls one row,
    // so -3 × 120 gives 3, while -20 steps stop at 11 - 5 = 6.
    vel::FusionPicker picker(nullptr, 2, names(12)); // 11 rows listed
    const QRect box = picker.listBox();
    EXPECT_GT(picker.rowOf(11).bottom(), box.bottom());
    wheel(picker, box.center(), -3 * 120);
    EXPECT_EQ(picker.scroll(), 3);
    wheel(picker, box.center(), -20 * 120);
    EXPECT_EQ(picker.scroll(), 6);
    EXPECT_LE(picker.rowOf(11).bottom(), box.bottom());
    // Row 6 fills slot 5, so at scroll 6 it lies above the box.
    EXPECT_LT(picker.rowOf(6).top(), 60); // scrolled out above
    click(picker, picker.rowOf(11).center());
    EXPECT_EQ(picker.selected(), 11);
    const QColor accent = vel::ThemeColours{}.accent;
    // The accent pixel inside row 11 shows the selection highlight is drawn at the scrolled
    // position.
    EXPECT_EQ(QColor(shot(picker).pixel(picker.rowOf(11).topLeft() + QPoint(1, 5))), accent);
    wheel(picker, box.center(), 20 * 120);
    EXPECT_EQ(picker.scroll(), 0);
    wheel(picker, picker.applyButton().center(), -120); // only over the list
    EXPECT_EQ(picker.scroll(), 0);

    // With base 2 the default is 0, and Up there stays at 0. Two Downs go 0 → 1 → 3, skipping 2.
    // Further Downs stop at 11 and scroll to 6 to keep it visible. Four Ups reach 7, which is the
    // top visible row at scroll 6, and one more Up pulls the scroll back to 5.
    vel::FusionPicker keys(nullptr, 2, names(12));
    EXPECT_EQ(keys.selected(), 0);
    key(keys, Qt::Key_Up);
    EXPECT_EQ(keys.selected(), 0);
    key(keys, Qt::Key_Down);
    key(keys, Qt::Key_Down);
    EXPECT_EQ(keys.selected(), 3);
    for (int i = 0; i < 10; ++i) key(keys, Qt::Key_Down);
    EXPECT_EQ(keys.selected(), 11);
    EXPECT_EQ(keys.scroll(), 6);
    for (int i = 0; i < 4; ++i) key(keys, Qt::Key_Up);
    EXPECT_EQ(keys.selected(), 7);
    EXPECT_EQ(keys.scroll(), 6);
    key(keys, Qt::Key_Up);
    EXPECT_EQ(keys.scroll(), 5);
}

TEST(FusionPicker, ApplyEnterCancelAndEsc) {
    qtApp();
    {
        vel::FusionPicker picker(nullptr, 2, names(3));
        EXPECT_EQ(picker.selected(), 0);
        // Apply works with the default choice, even when that choice is row 0.
        click(picker, picker.applyButton().center());
        EXPECT_TRUE(picker.applied());
    }
    for (int k : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        vel::FusionPicker picker(nullptr, 0, names(2));
        key(picker, k);
        // Return applies and Escape does not.
        EXPECT_EQ(picker.applied(), k == Qt::Key_Return);
    }
    vel::FusionPicker picker(nullptr, 0, names(2));
    click(picker, picker.cancelButton().center());
    EXPECT_FALSE(picker.applied());
}

TEST(FusionPicker, RunReturnsTheChoiceWhenApplied) {
    qtApp();
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* picker = qobject_cast<vel::FusionPicker*>(w); picker && picker->isVisible()) {
                EXPECT_FALSE(owner.isEnabled());
                click(*picker, picker->opacityButton(0).center());
                click(*picker, picker->applyButton().center());
            }
    });
    // The result holds the chosen row in first and the opacity in second; button 0 gives 0.1.
    const auto choice = vel::pickFusionOverlay(&owner, 1, names(3));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->first, 0);
    EXPECT_FLOAT_EQ(choice->second, 0.1f);
    EXPECT_TRUE(owner.isEnabled());
}

TEST(TicWindow, ChartPointsFollowTheCurveAndMarkers) {
    qtApp();
    std::vector<float> rising(100);
    for (size_t i = 0; i < rising.size(); ++i) rising[i] = float(i);
    // With no times the window is 680 × 400. Points are inset 4 px from the box sides and 2 px
    // from its top and bottom, with the lowest value at the bottom and the highest at the top. The
    // +1 is there because QRect::bottom() is top + height - 1.
    vel::TicWindow w(nullptr, rising, {});
    EXPECT_EQ(w.size(), QSize(680, 400));
    const QRect box = w.plotBox();
    EXPECT_EQ(w.pointOf(0), QPoint(box.left() + 4, box.bottom() + 1 - 2));
    EXPECT_EQ(w.pointOf(99).x(), box.right() + 1 - 4);
    EXPECT_EQ(w.pointOf(99).y(), box.top() + 2);
    const QImage image = shot(w);
    const QColor accent = vel::ThemeColours{}.accent;
    // Every fifth point of 100 has a 5 × 5 marker: its corner pixel is accent; point 1 has none.
    EXPECT_EQ(QColor(image.pixel(w.pointOf(5) + QPoint(-2, -2))), accent);
    EXPECT_NE(QColor(image.pixel(w.pointOf(1) + QPoint(2, 2))), accent);

    // A constant curve has no range, so its points sit on the bottom line.
    vel::TicWindow flat(nullptr, {3, 3, 3}, {});
    EXPECT_EQ(flat.pointOf(1).y(), flat.plotBox().bottom() + 1 - 2);
}

TEST(TicWindow, OneValueShowsOnlyTheNoDataText) {
    qtApp();
    vel::TicWindow w(nullptr, {5}, {});
    const QImage image = shot(w);
    const QColor accent = vel::ThemeColours{}.accent;
    const QRect box = w.plotBox();
    // Scanning every third pixel inside the box finds no accent, so a single value draws no point
    // or marker.
    for (int y = box.top() + 1; y < box.bottom(); y += 3)
        for (int x = box.left() + 1; x < box.right(); x += 3) ASSERT_NE(QColor(image.pixel(x, y)), accent);
}

TEST(TicWindow, CopiesTheValuesAndSavesThemAsCsv) {
    qtApp();
    TempDir dir("veldor-tic");
    // Frames are numbered from 1 in the output, and the times fill the time_s column.
    vel::TicWindow w(nullptr, {10.5f, 12, 9}, {0, 1.5, 3});
    click(w, w.copyButton().center());
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("frame\ttime_s\tvalue\n1\t0\t10.5\n2\t1.5\t12\n3\t3\t9\n"));
    const auto csv = dir / "curve.csv";
    // setPathChooser replaces the path prompt with a lambda that returns a fixed file.
    w.setPathChooser([&] { return QString::fromStdString(csv.string()); });
    click(w, w.csvButton().center());
    EXPECT_EQ(fileText(csv), "frame,time_s,value\n1,0,10.5\n2,1.5,12\n3,3,9\n");
    // A successful save leaves the message empty.
    EXPECT_TRUE(w.message().isEmpty());
    // Saving into a folder that does not exist fails with the ticCsvFail text and does not create
    // the folder.
    w.setPathChooser([&] { return QString::fromStdString((dir / "missing" / "c.csv").string()); });
    click(w, w.csvButton().center());
    EXPECT_EQ(w.message(), QString::fromUtf8(vel::lookupText("ticCsvFail")));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
