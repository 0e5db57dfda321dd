/*
 * Tests mask editing both in the MPR window and in a viewer pane, using the volume state shared
 * through VolumeWindows. run keeps the scripted prompts in place for the whole run and tests the
 * MPR window first. The pane tools run only if that window opened. Afterwards run clears the mask,
 * restores the saved edit state and deletes the files it wrote. Path prompts are answered from
 * prompts_.paths, which is set just before each file command.
 */
#include "app/selftest_mask.h"

#include "app/commands.h"
#include "app/features/mask_panes.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"
#include "app/selftest_prompts.h"
#include "view/pane_geometry.h"
#include "view/panes.h"
#include "volume/pane_voxel.h"
#include "volume/ui/mask_editing.h"
#include "volume/ui/mpr_menus.h"

#include <QApplication>
#include <QMouseEvent>

#include <string>

namespace vel {

namespace {

std::string voxels(uint64_t n) { return std::to_string(n) + " voxels"; }

// Press then release at one point, with the left button held only during the press. processEvents
// lets queued work run before the caller reads the mask count.
void leftClick(QWidget& w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    QApplication::processEvents();
}

class MaskSelfTest {
  public:
    MaskSelfTest(MainWindow& w, VolumeWindows& vw, const std::filesystem::path& folder,
                 const SelfTestCheck& check)
        : w_(w), vw_(vw), s_(vw.volumeState()), folder_(folder), check_(check) {}

    void run() {
        PromptsScripted scripted(vw_.scriptablePrompts, prompts_);
        // The edit state is copied here and restored afterwards; the mouse position is reset to -1
        // rather than left at the test's last click.
        const MaskEditState edit = s_.edit;
        if (mprWindow()) panes();
        clearMask(s_.mask);
        s_.edit = edit;
        s_.edit.mouseX = s_.edit.mouseY = -1;
        w_.refreshShell();
        std::error_code ec;
        // Removal uses an error_code, so a file that was never written raises nothing.
        for (const char* name : {"selftest-mask.nii.gz", "selftest-region.stl"})
            std::filesystem::remove(folder_ / name, ec);
    }

  private:
    bool mprWindow() {
        runCommand(w_.dispatcher(), cmd::kMprWindow);
        QApplication::processEvents();
        MprWindow* mpr = vw_.mpr;
        check_("mask: MPR window opens by its command", mpr && mpr->isVisible(), "no MPR window");
        if (!mpr) return false;
        // Each tool starts from an empty mask, so its count comes only from its own click.
        clearMask(s_.mask);
        // Brush and eraser hit the same axial centre, so the eraser must lower the count the brush
        // raised.
        const PixelRect r = mpr->imageRect(MprPlane::axial);
        const QPoint centre(r.left + r.width / 2, r.top + r.height / 2);

        mpr->runCommand(mpr::kBrush);
        leftClick(*mpr, centre);
        const uint64_t painted = s_.mask.count;
        check_("mask: MPR brush paints at the cursor", painted > 0, voxels(painted));
        mpr->runCommand(mpr::kEraser);
        leftClick(*mpr, centre);
        check_("mask: MPR eraser removes what the brush painted", s_.mask.count < painted,
               voxels(s_.mask.count));

        // A window of the cursor voxel's own value: the fill adds at least the seed and stays small.
        mpr->runCommand(mpr::kBrush);
        const int32_t* c = s_.mprView.cursor;
        clearMask(s_.mask);
        s_.mprView.windowCenter = huAt(s_.volume, c[0], c[1], c[2]);
        s_.mprView.windowWidth = 1;
        mpr->runCommand(mpr::kFillWindow);
        check_("mask: MPR flood from the cursor", s_.mask.count > 0, voxels(s_.mask.count));
        mpr->runCommand(mpr::kClear);
        check_("mask: MPR clear", s_.mask.count == 0, voxels(s_.mask.count));

        files(*mpr, centre);
        mpr->close();
        QApplication::processEvents();
        // Either a released or a merely hidden MPR window passes.
        check_("mask: MPR window closes", !vw_.mpr || !vw_.mpr->isVisible(), "still shown");
        return true;
    }

    void files(MprWindow& mpr, QPoint centre) {
        leftClick(mpr, centre);
        const uint64_t painted = s_.mask.count;
        const std::filesystem::path nifti = folder_ / "selftest-mask.nii.gz",
                                    stl = folder_ / "selftest-region.stl";
        std::error_code ec;
        // Deleting any earlier file first means exists() proves that this run wrote it.
        std::filesystem::remove(nifti, ec);
        prompts_.paths = {nifti};
        mpr.runCommand(mpr::kSaveNifti);
        check_("mask: MPR saves the mask as NIfTI", painted > 0 && std::filesystem::exists(nifti),
               prompts_.lastMessage.toStdString());
        clearMask(s_.mask);
        prompts_.paths = {nifti};
        mpr.runCommand(mpr::kLoadNifti);
        // The load must restore the exact voxel count; painted > 0 keeps an empty mask from
        // passing by default.
        check_("mask: MPR loads the NIfTI back", painted > 0 && s_.mask.count == painted,
               voxels(s_.mask.count) + " of " + voxels(painted));
        std::filesystem::remove(stl, ec);
        prompts_.paths = {stl};
        mpr.runCommand(mpr::kRegionStl);
        const uintmax_t size = std::filesystem::exists(stl) ? std::filesystem::file_size(stl, ec) : 0;
        // Binary STL is an 84-byte header and count, followed by 50 bytes per triangle. Two
        // triangles make 84 + 2 × 50 = 184 bytes; a size above 84 requires at least one triangle.
        check_("mask: MPR writes the region as STL", size > 84 && (size - 84) % 50 == 0,
               std::to_string(size) + " bytes");
        mpr.runCommand(mpr::kClear);
    }

    void panes() {
        runCommand(w_.dispatcher(), ctx::kMaskPaint);
        check_("mask: edit mode on from the mask menu", s_.edit.editMode,
               w_.statusState().message.toStdString());
        // Without edit mode the pane clicks would not paint, so the rest is skipped.
        if (!s_.edit.editMode) return;
        Viewer& v = w_.viewer();
        QWidget& vp = *w_.viewport().widget();
        const int pane = v.view.activePane;
        // The image's centre pixel is mapped to viewport coordinates through the active pane's
        // geometry, so the click lands on it.
        const PaneGeometry g = paneGeometry(v.view, v.series, vp.width(), vp.height(), pane);
        const PointF at = imageToScreen(g, g.columns / 2.0, g.rows / 2.0);
        const QPoint centre(int(at.x), int(at.y));
        // Grabbed before any painting, as the unmasked reference that views compares against.
        const QImage plain = w_.viewport().grabImage();

        runCommand(w_.dispatcher(), ctx::kMaskRadiusFirst + 2);
        check_("mask: radius item sets the brush", s_.brush.brushRadius == kMaskRadii[2],
               std::to_string(s_.brush.brushRadius));
        leftClick(vp, centre);
        const uint64_t painted = s_.mask.count;
        const std::string counted = maskCountText(painted).toStdString();
        check_("mask: brush paints under the pointer in a pane", painted > 0, voxels(painted));
        check_("mask: the status line counts the mask", w_.statusState().message.toStdString() == counted,
               w_.statusState().message.toStdString());
        views(plain);
        // The erase item runs before and after the click, so the eraser applies to this click
        // alone; the check still requires edit mode.
        runCommand(w_.dispatcher(), ctx::kMaskErase);
        leftClick(vp, centre);
        runCommand(w_.dispatcher(), ctx::kMaskErase);
        check_("mask: eraser in a pane", s_.edit.editMode && s_.mask.count < painted, voxels(s_.mask.count));
        flood(vp, g, centre);
        runCommand(w_.dispatcher(), keycmd::kMaskEditing);
        check_("mask: B leaves edit mode", !s_.edit.editMode, w_.statusState().message.toStdString());
    }

    // The contour, then the black-and-white view, each change the drawn viewport.
    void views(const QImage& plain) {
        w_.repaintViewport();
        QApplication::processEvents();
        const QImage contour = w_.viewport().grabImage();
        check_("mask: contour and stipple drawn in the pane", contour != plain,
               "the viewport did not change");
        runCommand(w_.dispatcher(), ctx::kMaskBinary);
        QApplication::processEvents();
        const QImage binary = w_.viewport().grabImage();
        // The second toggle switches the black-and-white view back off, which the check confirms
        // through showBinary.
        runCommand(w_.dispatcher(), ctx::kMaskBinary);
        check_("mask: black-and-white view", s_.edit.showBinary == false && binary != contour,
               "the viewport did not change");
    }

    // The pane's window narrowed to the clicked voxel's value: the flood adds at least the seed.
    // Arming it builds the stored values again, which closing the MPR window released.
    void flood(QWidget& vp, const PaneGeometry& g, QPoint centre) {
        Viewer& v = w_.viewer();
        runCommand(w_.dispatcher(), ctx::kMaskFill);
        // The pane centre becomes image coordinates and then a voxel; either step may find none,
        // which leaves at empty.
        const std::optional<PointF> px = screenToImage(g, centre.x(), centre.y());
        const std::optional<PaneVoxel> at = px ? paneVoxel(s_.volume, s_.mask, v.series, size_t(g.series),
                                                           size_t(g.frame), float(px->x), float(px->y), 1)
                                               : std::nullopt;
        // The pane's window is saved and restored around the click, so later steps see it
        // unchanged.
        const WindowValues before = effectiveWindow(v.view, v.view.activePane);
        clearMask(s_.mask);
        // Without a voxel the window is not narrowed, and the check's detail reports that case.
        if (at) setWindow(v.view, huAt(s_.volume, at->x, at->y, at->z), 1);
        leftClick(vp, centre);
        setWindow(v.view, before.center, before.width);
        check_("mask: flood from a pane", s_.edit.floodArmed == false && s_.mask.count > 0,
               at ? voxels(s_.mask.count) : "no voxel under the pane's centre");
    }

    MainWindow& w_;
    VolumeWindows& vw_;
    VolumeState& s_;
    std::filesystem::path folder_;
    const SelfTestCheck& check_;
    // Scripted answers: each file command reads the paths set just before it, and lastMessage
    // supplies the detail when a save fails.
    ScriptedPrompts prompts_;
};

} // namespace

void runMaskSelfTest(MainWindow& window, const std::filesystem::path& folder, const SelfTestCheck& check) {
    VolumeWindows* vw = window.featureState<VolumeWindows>();
    // Without the volume feature, one failing step is recorded instead of the scenario.
    if (!vw) return check("mask: feature present", false, "no volume feature");
    MaskSelfTest(window, *vw, folder, check).run();
}

} // namespace vel
