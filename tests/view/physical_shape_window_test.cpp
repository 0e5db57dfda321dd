// Images with different row and column spacings are shown at their physical size in the real main
// window: CT_small (128 x 128) given a 1 mm column and 4 mm row spacing is drawn four times taller
// than wide, the pointer maps onto it, a length drawn over it measures millimetres, the export holds
// the same picture and the thumbnail has the same shape. The window is set so that every pixel of
// the image is white on the black pane.

#include "ui/export_capture.h"
#include "view/thumbnail.h"

#include "qt_app.h"
#include "viewer_window.h"

#include <cstdlib>
#include <filesystem>

using namespace vel;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The white pixels' bounding box in `img` (the image box on its black pane).
QRect whiteBox(const QImage& img, const QRect& within) {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(img.pixel(x, y)) > 240) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

class PhysicalShape : public ViewerWindow {
  protected:
    static void SetUpTestSuite() {
        qtApp();
        ViewerWindow::SetUpTestSuite();
    }
    // CT_small with the spacings "row\column" and a window that shows every pixel white.
    static fs::path spacedCopy(const std::string& spacing) {
        const fs::path source = testData() / "pydicom" / "test_files" / "CT_small.dcm";
        const fs::path dir = fs::temp_directory_path() / "veldor_physical_shape";
        fs::create_directories(dir);
        const fs::path copy = dir / ("ct_" + std::to_string(spacing.size()) + ".dcm");
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        const std::string cmd = "dcmodify -nb -i '(0028,0030)=" + spacing +
                                "' -i '(0028,1050)=-5000' -i '(0028,1051)=1' '" + copy.string() +
                                "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "dcmodify (dcmtk) is needed";
        return copy;
    }
    static QImage frame() {
        window->refreshShell();
        wait(100);
        return window->viewport().grabImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(PhysicalShape, OneByFourMillimetrePixelsAreDrawnFourTimesTallerThanWide) {
    window->loadPaths({spacedCopy("4\\1")});
    wait(100);
    ASSERT_EQ(window->viewer().series.size(), 1u);
    const PaneGeometry g = activePane();
    ASSERT_GT(g.rect.width(), g.rect.height()) << "the pane must be wider than tall for this check";
    const QImage shown = frame();
    const QRect paneRect(g.rect.left, g.rect.top, g.rect.width(), g.rect.height());
    const QRect box = whiteBox(shown, paneRect);
    ASSERT_FALSE(box.isNull()) << "nothing drawn";
    EXPECT_NEAR(double(box.height()) / box.width(), 4.0, 0.1) << box.width() << " x " << box.height();
    EXPECT_GE(box.height(), g.rect.height() - 4); // fitted to the pane's height

    // The pointer maps onto the drawn box: its corners are the image's corners.
    const PointF topLeft = imageToScreen(g, 0, 0), bottomRight = imageToScreen(g, g.columns, g.rows);
    EXPECT_NEAR(topLeft.x, box.left(), 2);
    EXPECT_NEAR(bottomRight.x, box.right() + 1, 2);
    const auto centre = screenToImage(g, box.center().x(), box.center().y());
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 64, 1.5);
    EXPECT_NEAR(centre->y, 64, 1.5);

    // A length down the middle, from the top to the bottom of the box: 128 rows of 4 mm.
    window->setTool(toolLength);
    const QPoint a(box.center().x(), box.top()), b(box.center().x(), box.bottom());
    press(a);
    drag(b);
    release(b);
    ASSERT_EQ(measures().records().size(), 1u);
    EXPECT_NEAR(measures().records()[0].value, 512.0, 512.0 * 0.02);
    window->deleteAllMeasurements();

    // The exported window shows the same box, and the thumbnail has the same shape.
    const QImage exported = captureWindow(viewport());
    EXPECT_EQ(whiteBox(exported, paneRect), box);
    ASSERT_TRUE(seriesThumbnail(window->viewer(), 0));
    const QImage thumb = *seriesThumbnail(window->viewer(), 0);
    EXPECT_EQ(thumb.height(), kThumbnailSide);
    EXPECT_EQ(thumb.width(), kThumbnailSide / 4);
}

TEST_F(PhysicalShape, SquarePixelsKeepTheStoredShape) {
    window->loadPaths({spacedCopy("0.5\\0.5")});
    wait(100);
    const PaneGeometry g = activePane();
    const QRect box = whiteBox(frame(), QRect(g.rect.left, g.rect.top, g.rect.width(), g.rect.height()));
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(double(box.height()) / box.width(), 1.0, 0.02);
    EXPECT_EQ(seriesThumbnail(window->viewer(), 0)->size(), QSize(kThumbnailSide, kThumbnailSide));
}
