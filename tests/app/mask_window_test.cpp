// The mask in the real main window's panes, under Xvfb: edit mode from the context menu and the B
// key, the brush, eraser and flood under the pointer on acquired slices and on the reformats, the
// contour, stipple, brush outline and black-and-white views, the radius items, NIfTI save and load
// through the feature's prompts, and the mask count in the status line.

#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/key_handling.h"
#include "app/main_window.h"
#include "view/pane_geometry.h"
#include "view/panes.h"
#include "view/reformat_panes.h"
#include "volume/mask.h"
#include "volume/nifti.h"
#include "volume/pane_voxel.h"
#include "volume/ui/mask_editing.h"

#include "volume/fake_prompts.h"
#include "volume/volume_values.h"
#include "window_test.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>

namespace {

using namespace vel;
namespace ctx = vel::ctx;
using testing_support::mouse;
using volume_test::allVoxels;

class MaskWindowTest : public testing_support::LoadedWindowTest {
  protected:
    void TearDown() override {
        if (auto* vw = window_ ? window_->featureState<VolumeWindows>() : nullptr)
            vw->scriptablePrompts.target = &qtPrompts();
        LoadedWindowTest::TearDown();
    }
    VolumeWindows& vw() { return *window_->featureState<VolumeWindows>(); }
    VolumeState& vs() { return vw().volumeState(); }
    QWidget& vp() { return *window_->viewport().widget(); }
    PaneGeometry pane(int p) {
        return paneGeometry(view(), state_.viewer.series, vp().width(), vp().height(), p);
    }
    // The screen point over the middle of image pixel (x, y) of the pane.
    static QPoint screenOf(const PaneGeometry& g, double x, double y) {
        const PointF s = imageToScreen(g, x + 0.5, y + 0.5);
        return QPoint(int(s.x), int(s.y));
    }
    QImage drawn() {
        window_->repaintViewport();
        QApplication::processEvents();
        return window_->viewport().grabImage();
    }
    void stroke(QPoint from, QPoint to = {}) {
        mouse(vp(), QEvent::MouseButtonPress, from);
        if (!to.isNull()) mouse(vp(), QEvent::MouseMove, to);
        mouse(vp(), QEvent::MouseButtonRelease, to.isNull() ? from : to);
        QApplication::processEvents();
    }
    void editOn() {
        run(ctx::kMaskPaint);
        ASSERT_TRUE(vs().edit.editMode);
        ASSERT_TRUE(maskIsBound(vs().mask, vs().volume));
    }
    std::string countStatus() {
        return QString::asprintf(lookupText("maskVoxels"), static_cast<unsigned long long>(vs().mask.count))
            .toStdString();
    }
};

// Brush, drag, eraser and flood on an acquired slice act on the voxel under the pointer; the
// current tool does not run, and the status line counts the mask.
TEST_F(MaskWindowTest, BrushEraserAndFloodActUnderThePointer) {
    window_->setTool(toolLength);
    editOn();
    EXPECT_EQ(status().rfind("Mask editing: left button paints with the brush (B on/off)", 0), 0u)
        << status();
    const PaneGeometry g = pane(view().activePane);
    ASSERT_TRUE(g.image);
    const int32_t z = sliceOfImage(vs().volume, g.frame);
    const int cx = int(g.columns / 2), cy = int(g.rows / 2);
    const int dx = int(g.columns / 4); // far outside a radius-5 brush
    ASSERT_FALSE(maskAt(vs().mask, cx, cy, z));

    stroke(screenOf(g, cx, cy), screenOf(g, cx + dx, cy));
    EXPECT_TRUE(maskAt(vs().mask, cx, cy, z));
    EXPECT_TRUE(maskAt(vs().mask, cx + dx, cy, z)) << "the drag paints along";
    EXPECT_FALSE(maskAt(vs().mask, cx - dx, cy, z));
    EXPECT_EQ(status(), countStatus());
    EXPECT_TRUE(state_.viewer.measures.records().empty()) << "the length tool ran under the brush";
    EXPECT_FALSE(state_.viewer.measures.pending());

    // Moving without the button paints nothing.
    const uint64_t painted = vs().mask.count;
    mouse(vp(), QEvent::MouseMove, screenOf(g, cx - dx, cy), Qt::NoButton);
    EXPECT_EQ(vs().mask.count, painted);

    run(ctx::kMaskErase);
    EXPECT_TRUE(vs().brush.eraserOn);
    EXPECT_EQ(status(), "Eraser on");
    stroke(screenOf(g, cx, cy));
    EXPECT_FALSE(maskAt(vs().mask, cx, cy, z));
    EXPECT_TRUE(maskAt(vs().mask, cx + dx, cy, z));
    EXPECT_LT(vs().mask.count, painted);
    run(ctx::kMaskErase);
    EXPECT_EQ(status(), "Eraser off");

    // A window that takes every value: the flood grows through the whole volume.
    setWindow(view(), 0, 1e6f);
    run(ctx::kMaskFill);
    EXPECT_TRUE(vs().edit.floodArmed);
    EXPECT_EQ(status(), "Fill: click in the cavity on the slice");
    stroke(screenOf(g, cx, cy));
    EXPECT_FALSE(vs().edit.floodArmed);
    const Volume& v = vs().volume;
    EXPECT_EQ(vs().mask.count, uint64_t(v.sizeX) * v.sizeY * v.sizeZ);
    EXPECT_EQ(status(), countStatus());
}

// The mask menu's undo takes back a pane stroke, a fill and clearing, one at a time, bit for bit.
TEST_F(MaskWindowTest, UndoTakesBackPaneStrokesFillsAndClearing) {
    editOn();
    const PaneGeometry g = pane(view().activePane);
    ASSERT_TRUE(g.image);
    const int cx = int(g.columns / 2), cy = int(g.rows / 2);
    std::vector<MaskBytes> states{vs().mask.bytes};
    stroke(screenOf(g, cx, cy), screenOf(g, cx + int(g.columns / 4), cy));
    states.push_back(vs().mask.bytes);
    setWindow(view(), 0, 1e6f);
    run(ctx::kMaskFill);
    stroke(screenOf(g, cx - int(g.columns / 4), cy));
    states.push_back(vs().mask.bytes);
    run(ctx::kMaskClear);
    ASSERT_EQ(vs().mask.count, 0u);
    for (size_t i = states.size(); i-- > 0;) {
        run(ctx::kMaskUndo);
        EXPECT_TRUE(vs().mask.bytes == states[i]) << "back to state " << i;
    }
    EXPECT_EQ(status(), lookupText("maskUndone"));
    EXPECT_FALSE(window_->commands().find(ctx::kMaskUndo)->isEnabled());
}

// On the coronal and sagittal reformats a click reaches the voxel the reformat shows there.
TEST_F(MaskWindowTest, ReformatPanesEditTheMappedVoxel) {
    for (int plane : {cmd::kCoronal, cmd::kSagittal}) {
        SCOPED_TRACE(plane);
        run(plane);
        editOn();
        clearMask(vs().mask);
        const PaneGeometry g = pane(view().activePane);
        ASSERT_TRUE(g.image);
        ASSERT_TRUE(state_.viewer.series[size_t(g.series)].reformatted);
        const float px = float(g.columns) / 3, py = float(g.rows) / 2;
        const std::optional<PaneVoxel> at = paneVoxel(vs().volume, vs().mask, state_.viewer.series,
                                                      size_t(g.series), size_t(g.frame), px, py, 1);
        ASSERT_TRUE(at);
        stroke(screenOf(g, px, py));
        EXPECT_TRUE(maskAt(vs().mask, at->x, at->y, at->z));
        EXPECT_GT(vs().mask.count, 0u);
        run(ctx::kMaskPaint);
        EXPECT_FALSE(vs().edit.editMode);
        EXPECT_EQ(status(), "Mask editing off");
    }
}

// Outside edit mode the left button is the tool's again, and in edit mode the right button still
// opens the context menu.
TEST_F(MaskWindowTest, OnlyTheLeftButtonInEditModeGoesToTheMask) {
    editOn();
    const PaneGeometry g = pane(view().activePane);
    const QPoint at = screenOf(g, g.columns / 2.0, g.rows / 2.0);
    mouse(vp(), QEvent::MouseButtonPress, at, Qt::RightButton);
    mouse(vp(), QEvent::MouseButtonRelease, at, Qt::RightButton);
    QApplication::processEvents();
    const std::vector<std::string> opened = watch_.take();
    EXPECT_NE(std::find(opened.begin(), opened.end(), "menu"), opened.end())
        << ::testing::PrintToString(opened);
    EXPECT_EQ(vs().mask.count, 0u);
    run(ctx::kMaskPaint);
    window_->setTool(toolLength);
    stroke(at, at + QPoint(40, 0));
    EXPECT_EQ(vs().mask.count, 0u);
    EXPECT_EQ(state_.viewer.measures.records().size(), 1u);
}

// The contour, the stipple and brush outline of edit mode, and the black-and-white view each
// change what the pane shows.
TEST_F(MaskWindowTest, MaskViewsChangeTheDrawnPane) {
    editOn();
    run(ctx::kMaskPaint);
    const PaneGeometry g = pane(view().activePane);
    const int32_t z = sliceOfImage(vs().volume, g.frame);
    const int cx = int(g.columns / 2), cy = int(g.rows / 2), r = 8;
    paintSphere(vs().mask, vs().volume, cx, cy, z, r, 1);
    ASSERT_TRUE(vs().edit.showContour);
    const QImage contour = drawn();
    run(ctx::kMaskOverlay);
    EXPECT_FALSE(vs().edit.showContour);
    const QImage plain = drawn();
    EXPECT_NE(contour, plain);
    // The outline runs along the sphere's edge on this slice.
    const QPoint edge = screenOf(g, cx + r, cy);
    const double dpr = contour.devicePixelRatio();
    bool green = false;
    for (int d = -3; d <= 3; ++d) {
        const QColor c = contour.pixelColor(int((edge.x() + d) * dpr), int(edge.y() * dpr));
        green |= c == QColor(60, 235, 60);
    }
    EXPECT_TRUE(green) << "no contour near the mask's edge";

    run(ctx::kMaskBinary);
    EXPECT_TRUE(vs().edit.showBinary);
    const QImage binary = drawn();
    const QPoint inside = screenOf(g, cx, cy), outside = screenOf(g, cx - 3 * r, cy - 3 * r);
    EXPECT_EQ(binary.pixelColor(inside * dpr), QColor(Qt::white));
    EXPECT_EQ(binary.pixelColor(outside * dpr), QColor(Qt::black));
    run(ctx::kMaskBinary);
    EXPECT_EQ(drawn(), plain);

    // Edit mode stipples the mask and draws the brush under the pointer.
    run(ctx::kMaskPaint);
    const QImage editing = drawn();
    EXPECT_NE(editing, plain);
    const QPoint far = screenOf(g, g.columns / 5.0, g.rows / 5.0);
    mouse(vp(), QEvent::MouseMove, far, Qt::NoButton);
    const QImage brush = drawn();
    EXPECT_NE(brush, editing);
    EXPECT_EQ(vs().edit.mouseX, far.x());
}

// "Clear mask" from the mask menu takes the painted mask off the panes and says so.
TEST_F(MaskWindowTest, ClearMaskTakesTheMaskOffThePanes) {
    editOn();
    run(ctx::kMaskPaint);
    const QImage before = drawn();
    const PaneGeometry g = pane(view().activePane);
    paintSphere(vs().mask, vs().volume, int(g.columns / 2), int(g.rows / 2),
                sliceOfImage(vs().volume, g.frame), 8, 1);
    EXPECT_NE(drawn(), before);
    run(ctx::kMaskClear);
    EXPECT_EQ(vs().mask.count, 0u);
    EXPECT_EQ(drawn(), before);
    EXPECT_EQ(status(), "Region cleared");
}

// Each radius item sets its radius, says so and is the one item checked.
TEST_F(MaskWindowTest, RadiusItemsSetTheBrush) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        run(ctx::kMaskRadiusFirst + i);
        EXPECT_EQ(vs().brush.brushRadius, kMaskRadii[i]);
        EXPECT_EQ(status(), "Brush radius: " + std::to_string(kMaskRadii[i]) + " vox.");
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(window_->commands().find(ctx::kMaskRadiusFirst + j)->isChecked(), i == j) << j;
    }
    // The brush of radius 20 reaches 20 voxels from the click on the same slice, not 21.
    editOn();
    const PaneGeometry g = pane(view().activePane);
    const int32_t z = sliceOfImage(vs().volume, g.frame);
    const int cx = int(g.columns / 2), cy = int(g.rows / 2);
    stroke(screenOf(g, cx, cy));
    EXPECT_TRUE(maskAt(vs().mask, cx + 20, cy, z));
    EXPECT_FALSE(maskAt(vs().mask, cx + 21, cy, z));
}

// Save and load go through the NIfTI files and their messages; a damaged or wrong-size file is
// refused and the mask stays as it was.
TEST_F(MaskWindowTest, SaveAndLoadRoundTripAndBadFilesLeaveTheMask) {
    volume_test::FakePrompts prompts;
    vw().scriptablePrompts.target = &prompts;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path saved = std::filesystem::path(dir.path().toStdString()) / "mask.nii.gz";

    run(ctx::kMaskSave);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.lastText(),
              "The mask is empty — load one (“Segment” menu) or paint it with the brush.");

    editOn();
    const PaneGeometry g = pane(view().activePane);
    stroke(screenOf(g, g.columns / 2.0, g.rows / 2.0));
    const MaskBytes painted = vs().mask.bytes;
    const uint64_t count = vs().mask.count;
    ASSERT_GT(count, 0u);
    prompts.paths.push_back(saved);
    run(ctx::kMaskSave);
    EXPECT_EQ(prompts.lastText(), QString("Mask saved: %1 vox.").arg(count));
    ASSERT_TRUE(std::filesystem::exists(saved));

    clearMask(vs().mask);
    prompts.paths.push_back(saved);
    run(ctx::kMaskLoad);
    EXPECT_TRUE(prompts.lastText().startsWith(QString("Mask loaded: %1 vox.").arg(count)))
        << prompts.lastText().toStdString();
    EXPECT_EQ(vs().mask.count, count);
    EXPECT_EQ(vs().mask.bytes, painted);

    const Volume& v = vs().volume;
    const std::filesystem::path damaged = saved.parent_path() / "damaged.nii.gz";
    const std::string garbage = std::string("\x1f\x8b\x08\0", 4) + "not a deflate stream at all";
    std::ofstream(damaged, std::ios::binary) << garbage;
    const std::filesystem::path wrongSize = saved.parent_path() / "wrong.nii.gz";
    std::string error;
    ASSERT_TRUE(writeNifti(wrongSize, NiftiHeader{v.sizeX, v.sizeY, v.sizeZ + 1},
                           std::vector<uint8_t>(size_t(v.sizeX) * v.sizeY * (v.sizeZ + 1), 1), error))
        << error;
    for (const std::filesystem::path& bad : {damaged, wrongSize}) {
        SCOPED_TRACE(bad.filename().string());
        prompts.paths.push_back(bad);
        run(ctx::kMaskLoad);
        EXPECT_TRUE(prompts.lastText().startsWith("Import failed: ")) << prompts.lastText().toStdString();
        EXPECT_EQ(vs().mask.count, count);
        EXPECT_EQ(vs().mask.bytes, painted);
    }
}

// B toggles edit mode once a volume exists, and ending it disarms the flood.
TEST_F(MaskWindowTest, BTogglesEditModeOnceAVolumeExists) {
    testing_support::key(vp(), Qt::Key_B);
    EXPECT_EQ(status(), lookupText("maskNone"));
    EXPECT_FALSE(vs().edit.editMode);
    editOn();
    run(ctx::kMaskFill);
    ASSERT_TRUE(vs().edit.floodArmed);
    testing_support::key(vp(), Qt::Key_B);
    EXPECT_FALSE(vs().edit.editMode);
    EXPECT_FALSE(vs().edit.floodArmed);
    EXPECT_EQ(status(), "Mask editing off");
    testing_support::key(vp(), Qt::Key_B);
    EXPECT_TRUE(vs().edit.editMode);
    EXPECT_EQ(status(), "Mask editing: left button paints with the brush, B again turns it off");
}

// The volume reads the loaded series' pixels in place. An MPR window open across a new load keeps
// showing its volume from a copy made before the old pixels went, and keeps the mask.
TEST_F(MaskWindowTest, MprWindowOpenAcrossALoadKeepsItsVolumeAndMask) {
    watch_.stop(); // it would close the MPR window
    run(cmd::kMprWindow);
    ASSERT_TRUE(vw().mpr);
    ASSERT_TRUE(vs().volume.borrowsPixels());
    const std::vector<int16_t> before = allVoxels(vs().volume);
    paintSphere(vs().mask, vs().volume, 10, 10, 5, 2, 1);
    const uint64_t painted = vs().mask.count;

    window_->loadPaths({testing_support::daikonSeries()});
    testing_support::waitForReformats(*window_);
    ASSERT_TRUE(vw().mpr);
    EXPECT_FALSE(vs().volume.borrowsPixels());
    EXPECT_EQ(allVoxels(vs().volume), before);
    EXPECT_TRUE(maskIsBound(vs().mask, vs().volume));
    EXPECT_EQ(vs().mask.count, painted);
    vw().mpr->repaint();
    EXPECT_FALSE(vw().mpr->grab().toImage().isNull());

    // Opened again on the new series, it reads that series in place once more.
    run(cmd::kMprWindow);
    EXPECT_TRUE(vs().volume.borrowsPixels());
    EXPECT_EQ(allVoxels(vs().volume), before);
    EXPECT_EQ(vs().mask.count, painted);
    delete vw().mpr.data();
}

// Without an MPR window (the volume the main window's mask editing built) a load drops the values
// as closing the window does: the sizes and the mask stay, and the next fill builds them again.
TEST_F(MaskWindowTest, ALoadDropsTheMaskEditingVolumeButKeepsTheMask) {
    editOn();
    ASSERT_TRUE(vs().volume.borrowsPixels());
    const Volume& v = vs().volume;
    const int32_t sizes[3] = {v.sizeX, v.sizeY, v.sizeZ};
    paintSphere(vs().mask, vs().volume, 10, 10, 5, 2, 1);
    const uint64_t painted = vs().mask.count;

    window_->loadPaths({testing_support::daikonSeries()});
    testing_support::waitForReformats(*window_);
    EXPECT_FALSE(v.hasVoxels());
    EXPECT_FALSE(v.borrowsPixels());
    EXPECT_EQ(v.sizeX, sizes[0]);
    EXPECT_EQ(v.sizeY, sizes[1]);
    EXPECT_EQ(v.sizeZ, sizes[2]);
    EXPECT_TRUE(maskIsBound(vs().mask, v));
    EXPECT_EQ(vs().mask.count, painted);

    run(ctx::kMaskFill);
    ASSERT_TRUE(vs().edit.floodArmed);
    const PaneGeometry g = pane(view().activePane);
    ASSERT_TRUE(g.image);
    stroke(screenOf(g, 2, 2));
    EXPECT_TRUE(v.borrowsPixels());
    EXPECT_FALSE(vs().edit.floodArmed);
}

} // namespace

namespace {

// The black-and-white view through the OpenGL viewport: the mask slice replaces the image there too.
TEST(MaskWindowGl, BlackAndWhiteViewOnTheOpenGlViewport) {
    if (const std::string why = testing_support::windowTestUnavailable(); !why.empty()) GTEST_SKIP() << why;
    testing_support::qtApp();
    std::string error;
    if (!probeOpenGl(error)) GTEST_SKIP() << "no OpenGL 3.3: " << error;
    testing_support::TempAppData appData;
    AppState state;
    MainWindow w(state, true);
    w.show();
    w.loadPaths({testing_support::daikonSeries()});
    ASSERT_TRUE(w.viewport().usesGl());
    VolumeState& vs = w.featureState<VolumeWindows>()->volumeState();
    runCommand(w.dispatcher(), ctx::kMaskPaint);
    ASSERT_TRUE(maskIsBound(vs.mask, vs.volume));
    runCommand(w.dispatcher(), ctx::kMaskPaint);
    QWidget& vp = *w.viewport().widget();
    const PaneGeometry g = paneGeometry(state.viewer.view, state.viewer.series, vp.width(), vp.height(),
                                        state.viewer.view.activePane);
    const int cx = int(g.columns / 2), cy = int(g.rows / 2), r = 8;
    paintSphere(vs.mask, vs.volume, cx, cy, sliceOfImage(vs.volume, g.frame), r, 1);
    runCommand(w.dispatcher(), ctx::kMaskBinary);
    QApplication::processEvents();
    const QImage shot = w.viewport().grabImage();
    const auto at = [&](double x, double y) {
        const PointF s = imageToScreen(g, x + 0.5, y + 0.5);
        return shot.pixelColor(QPoint(int(s.x), int(s.y)) * shot.devicePixelRatio());
    };
    EXPECT_EQ(at(cx, cy), QColor(Qt::white));
    EXPECT_EQ(at(cx - 3 * r, cy - 3 * r), QColor(Qt::black));
    // The mask changes under the view: the next frame shows it.
    clearMask(vs.mask);
    paintSphere(vs.mask, vs.volume, cx - 3 * r, cy - 3 * r, sliceOfImage(vs.volume, g.frame), r, 1);
    w.repaintViewport();
    QApplication::processEvents();
    const QImage next = w.viewport().grabImage();
    const PointF moved = imageToScreen(g, cx - 3 * r + 0.5, cy - 3 * r + 0.5);
    EXPECT_EQ(next.pixelColor(QPoint(int(moved.x), int(moved.y)) * next.devicePixelRatio()),
              QColor(Qt::white));
}

} // namespace
