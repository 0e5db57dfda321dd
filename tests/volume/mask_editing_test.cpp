// The main window's mask commands and the mask as its panes show it, without the main window:
// edit mode, eraser, radii, the armed fill, and the contour, stipple and slices of reformats.

#include "fake_prompts.h"
#include "load/text_table.h"
#include "qt_app.h"
#include "synthetic_series.h"
#include "view/mask_overlay.h"
#include "volume/pane_voxel.h"
#include "volume/reformat_series.h"
#include "volume/ui/mask_editing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vel;
using namespace volume_test;

namespace {

// Series 0 (12 x 10 x 6, 40 HU inside a 2-voxel air border) with its reformats as series 1 and 2.
struct Fixture {
    SeriesList list;
    VolumeState state;
    FakePrompts prompts;
    std::vector<QString> said;
    MaskCommandContext ctx{state, prompts, nullptr, list,
                           0,     40,      400,     [this](const QString& s) { said.push_back(s); }};
    Fixture() {
        SeriesShape shape;
        shape.columns = 12, shape.rows = 10, shape.slices = 6;
        list.push_back(makeSeries(shape, [](int x, int y, int z) {
            return int16_t(x >= 2 && x < 10 && y >= 2 && y < 8 && z >= 1 && z < 5 ? 40 : -1000);
        }));
        appendReformatSeries(list, 0);
    }
};

} // namespace

TEST(MaskCommands, EditModeBuildsTheVolumeAndTheKeyOnlyToggles) {
    Fixture f;
    maskEditKey(f.ctx); // no volume yet
    EXPECT_FALSE(f.state.edit.editMode);
    EXPECT_EQ(f.said.back(), QStringLiteral("Маски нет: ПКМ → Маска (NIfTI) → Править маску (создаст том)"));
    toggleMaskEditMode(f.ctx);
    EXPECT_TRUE(f.state.edit.editMode);
    EXPECT_TRUE(f.state.brush.brushOn);
    EXPECT_TRUE(f.state.volume.hasVoxels());
    EXPECT_TRUE(f.said.back().startsWith(QStringLiteral("Правка маски: ЛКМ рисует кисть (B вкл/выкл)")));
    maskEditKey(f.ctx);
    EXPECT_FALSE(f.state.edit.editMode);
    EXPECT_EQ(f.said.back(), QStringLiteral("Правка маски выключена"));
    maskEditKey(f.ctx);
    EXPECT_TRUE(f.state.edit.editMode);

    // A series that cannot build: the "NIfTI" box with mprNoVol, nothing switched on.
    Fixture bad;
    bad.list[0].images.resize(1);
    toggleMaskEditMode(bad.ctx);
    EXPECT_FALSE(bad.state.edit.editMode);
    ASSERT_EQ(bad.prompts.messages.size(), 1u);
    EXPECT_EQ(bad.prompts.messages[0].title, QStringLiteral("NIfTI"));
    EXPECT_EQ(bad.prompts.messages[0].text, QString::fromUtf8(lookupText("mprNoVol")));
}

TEST(MaskCommands, RadiusItemsCheckTheRangeUpToTheirValue) {
    struct Case {
        int radius, item;
    };
    for (const Case c :
         {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{5, 1}, Case{7, 2}, Case{11, 3}, Case{20, 3}}) {
        BrushState b;
        b.brushRadius = c.radius;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(maskRadiusChecked(b, i), i == c.item) << c.radius << " item " << i;
    }
    BrushState b;
    b.brushRadius = 40;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(maskRadiusChecked(b, i));
    Fixture f;
    setMaskBrushRadius(f.ctx, 10);
    EXPECT_EQ(f.said.back(), QStringLiteral("Радиус кисти: 10 вокс."));
    toggleMaskEraser(f.ctx);
    EXPECT_TRUE(f.state.brush.eraserOn && f.state.brush.brushOn);
    EXPECT_EQ(f.said.back(), QStringLiteral("Ластик включён"));
}

TEST(MaskCommands, PanesPaintEraseAndFillThroughAcquiredAndReformatImages) {
    Fixture f;
    toggleMaskEditMode(f.ctx);
    setMaskBrushRadius(f.ctx, 1);
    // Image 2 of the acquired series is slice 2: a 7-voxel ball at (5, 4, 2).
    EXPECT_TRUE(editMaskAt(f.ctx, 0, 2, 5.5f, 4.2f, 40, 400));
    EXPECT_EQ(f.state.mask.count, 7u);
    EXPECT_TRUE(maskAt(f.state.mask, 5, 4, 2));
    toggleMaskEraser(f.ctx);
    EXPECT_TRUE(editMaskAt(f.ctx, 0, 2, 5.5f, 4.2f, 40, 400));
    EXPECT_EQ(f.state.mask.count, 0u);
    toggleMaskEraser(f.ctx);
    // Another series does nothing.
    EXPECT_FALSE(editMaskAt(f.ctx, 5, 0, 1, 1, 40, 400));

    // The armed fill takes the pane's window and is spent by one click, on a coronal reformat too.
    armMaskFill(f.ctx);
    EXPECT_TRUE(f.state.edit.floodArmed);
    EXPECT_EQ(f.said.back(), QStringLiteral("Заливка: кликните в полость на срезе"));
    // Coronal image 4 is row 4; its column 5, row 3 is voxel (5, 4, 2).
    EXPECT_TRUE(editMaskAt(f.ctx, 1, 4, 5, 3, 0, 100)); // window -50...50 holds the 40 HU block
    EXPECT_FALSE(f.state.edit.floodArmed);
    EXPECT_EQ(f.state.mask.count, 8u * 6u * 4u);
    // Closing the MPR window releases the voxels: an armed fill builds them again.
    f.state.mask.bytes.assign(f.state.mask.bytes.size(), 0);
    f.state.mask.count = 0;
    releaseVoxels(f.state.volume);
    f.state.edit.floodArmed = true;
    EXPECT_TRUE(editMaskAt(f.ctx, 0, 2, 5, 4, 40, 10));
    EXPECT_EQ(f.state.mask.count, 8u * 6u * 4u);
    // A fill whose window takes in the air around the block leaks out of this small volume only
    // when it grows past the limit; here it simply fills everything it can reach.
    f.state.edit.floodArmed = true;
    EXPECT_TRUE(editMaskAt(f.ctx, 0, 0, 0, 0, -1000, 10));
    EXPECT_EQ(f.state.mask.count, f.state.mask.bytes.size());
}

TEST(MaskOverlay, SlicesContourAndStippleFollowThePane) {
    testing_support::qtApp();
    Fixture f;
    toggleMaskEditMode(f.ctx);
    std::vector<uint8_t> slice;
    EXPECT_FALSE(maskSliceOfImage(f.state.volume, f.state.mask, f.list, 0, 2, slice)); // empty mask
    f.state.mask.bytes[f.state.mask.index(3, 4, 2)] = 1;
    f.state.mask.bytes[f.state.mask.index(4, 4, 2)] = 1;
    f.state.mask.count = 2;
    ASSERT_TRUE(maskSliceOfImage(f.state.volume, f.state.mask, f.list, 0, 2, slice));
    ASSERT_EQ(slice.size(), 120u);
    EXPECT_EQ(slice[4 * 12 + 3], 255);
    EXPECT_EQ(slice[4 * 12 + 4], 255);
    EXPECT_EQ(std::count(slice.begin(), slice.end(), 255), 2);
    // A coronal reformat image through row 4 shows the two voxels somewhere on its plane.
    bool seen = false;
    for (size_t k = 0; k < f.list[1].images.size(); ++k)
        if (maskSliceOfImage(f.state.volume, f.state.mask, f.list, 1, k, slice))
            seen = seen || std::count(slice.begin(), slice.end(), 255) > 0;
    EXPECT_TRUE(seen);

    // Drawn on a pane that shows image pixels 10 x 10 on the screen, from (0, 0).
    ASSERT_TRUE(maskSliceOfImage(f.state.volume, f.state.mask, f.list, 0, 2, slice));
    PaneGeometry g;
    g.rect = {0, 0, 120, 100};
    g.columns = 12, g.rows = 10;
    g.fitX = g.fitY = 1;
    g.image = &f.list[0].images[2];
    g.series = 0;
    g.frame = 2;
    QImage canvas(120, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        drawMaskStipple(p, g, slice, kMaskStippleColour);
        drawMaskContour(p, g, slice, kMaskContourColour);
    }
    // Screen points come whole: the scale is taken across the whole image (one pixel's step would
    // give 9 here, the image being drawn at 10).
    const PointF o = imageToScreen(g, 0, 0), corner = imageToScreen(g, g.columns, g.rows);
    const double s = (corner.x - o.x) / g.columns;
    ASSERT_EQ(s, (corner.y - o.y) / g.rows);
    ASSERT_GT(s, 2);
    auto at = [&](double x, double y) { return canvas.pixelColor(int(o.x + x * s), int(o.y + y * s)); };
    EXPECT_EQ(at(4.5, 4.5), QColor(70, 200, 70));         // (4 + 4) even: stippled
    EXPECT_EQ(at(3.5, 4.5), QColor(Qt::black));           // (3 + 4) odd
    EXPECT_EQ(at(3.5, 4.0), QColor(60, 235, 60));         // the top edge of the pair
    EXPECT_EQ(at(4.0 - 1.0 / s, 4.5), QColor(Qt::black)); // no line between the two inside pixels

    // The whole pane as the state asks: in edit mode the brush outline around the mouse, its radius
    // in image pixels (radius 1 at 10 screen pixels a pixel).
    setMaskBrushRadius(f.ctx, 1);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        drawPaneMask(p, f.state, f.list, g, QPointF(60, 20), QColor(0, 0, 255));
    }
    EXPECT_EQ(canvas.pixelColor(60 + int(s), 20), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(60, 20), QColor(Qt::black));
    EXPECT_EQ(at(4.5, 4.5), QColor(70, 200, 70));
}

// Every pixel of every coronal and sagittal image shows the voxel a click there would edit.
TEST(MaskOverlay, ReformatSlicesShowTheVoxelsAClickReaches) {
    Fixture f;
    toggleMaskEditMode(f.ctx);
    Mask& m = f.state.mask;
    for (size_t i = 0; i < m.bytes.size(); ++i) m.bytes[i] = (i * 7919 % 5) == 0;
    m.count = uint64_t(std::count(m.bytes.begin(), m.bytes.end(), 1));
    for (size_t series : {size_t(1), size_t(2)})
        for (size_t k = 0; k < f.list[series].images.size(); ++k) {
            SCOPED_TRACE(std::to_string(series) + " image " + std::to_string(k));
            std::vector<uint8_t> slice;
            ASSERT_TRUE(maskSliceOfImage(f.state.volume, m, f.list, series, k, slice));
            const DicomImage& im = f.list[series].images[k];
            for (uint32_t r = 0; r < im.rows; ++r)
                for (uint32_t c = 0; c < im.columns; ++c) {
                    const auto v = paneVoxel(f.state.volume, m, f.list, series, k, float(c), float(r), 1);
                    ASSERT_TRUE(v);
                    EXPECT_EQ(slice[size_t(r) * im.columns + c], maskAt(m, v->x, v->y, v->z) ? 255 : 0)
                        << c << ", " << r;
                }
        }
}

TEST(MaskOverlay, BlackAndWhiteViewOnlyOnTheAcquiredSeries) {
    Fixture f;
    toggleMaskEditMode(f.ctx);
    paintSphere(f.state.mask, f.state.volume, 5, 4, 2, 1, 1);
    setPaneMaskSource(&f.state);
    std::vector<uint8_t> slice;
    EXPECT_FALSE(binaryMaskSlice(f.list, 0, 2, slice)); // the view is off
    f.state.edit.showBinary = true;
    ASSERT_TRUE(binaryMaskSlice(f.list, 0, 2, slice));
    EXPECT_EQ(std::count(slice.begin(), slice.end(), 255), 5); // the ball's cut through slice 2
    EXPECT_FALSE(binaryMaskSlice(f.list, 1, 4, slice));        // reformats keep their image
    EXPECT_FALSE(binaryMaskSlice(f.list, 0, 99, slice));
    setPaneMaskSource(nullptr);
    EXPECT_FALSE(binaryMaskSlice(f.list, 0, 2, slice));
}
