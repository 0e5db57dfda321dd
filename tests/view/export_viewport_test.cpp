// Export of the real viewport through the save dialog: the PNG holds the drawn framebuffer — its
// size, the image the right way round after a rotation and a flip, and the overlays with a
// measurement — and a folder with Cyrillic names is written correctly.

#include "ui/theme.h"
#include "view/display_pipeline.h"
#include "view/measure_drawing.h"

#include "viewer_window.h"

#include <QFileDialog>

#include <filesystem>

using namespace vel;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

class ExportViewport : public ViewerWindow {
  protected:
    // Runs the export command with the save dialog answered by `path`; returns the PNG read back.
    static QImage exportThrough(const fs::path& path) {
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(QString::fromStdU16String(path.u16string()));
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        answer.start();
        window->exportImage(vel::ExportFormat::png);
        answer.stop();
        return QImage(QString::fromStdU16String(path.u16string())).convertToFormat(QImage::Format_RGB32);
    }

    static fs::path freshDir(const fs::path& name) {
        const fs::path dir = fs::temp_directory_path() / "veldor_export_viewport" / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

    // The active pane drawn by the CPU reference of the display shader.
    static QImage referencePane() {
        const Viewer& v = window->viewer();
        const PaneGeometry g = activePane();
        QImage ref(g.rect.width(), g.rect.height(), QImage::Format_RGB32);
        renderPaneCpu(reinterpret_cast<uint32_t*>(ref.bits()), int(ref.bytesPerLine() / 4), ref.width(),
                      ref.height(), makeConstants(*g.image, drawViewOf(v.view, g, v.view.activePane), g.ops),
                      *g.image);
        return ref;
    }
};

} // namespace

TEST_F(ExportViewport, PngIsTheDrawnFramebufferWithOverlays) {
    vel::runCommand(window->dispatcher(), vel::cmd::kRotateRight); // rotated a quarter turn
    vel::runCommand(window->dispatcher(), vel::cmd::kFlipH);       // and mirrored
    window->setTool(toolLength);
    const QPoint a = at(30, 40), b = at(200, 90);
    press(a);
    drag(b);
    release(b);
    ASSERT_EQ(window->viewer().measures.records().size(), 1u);
    window->refreshShell();
    wait(100);

    const fs::path file = freshDir("frame") / "VELDOR.png";
    const QImage exported = exportThrough(file);
    const QImage frame = window->viewport().grabImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(exported.isNull()) << "nothing written";
    EXPECT_EQ(exported.size(), viewport()->size() * viewport()->devicePixelRatio());
    EXPECT_EQ(exported, frame);

    // The picture, not a mirror of it: the pane agrees with the reference away from the overlays.
    const PaneGeometry g = activePane();
    const QImage ref = referencePane();
    int same = 0, total = 0;
    for (int y = g.rect.height() / 4; y < g.rect.height() * 3 / 4; y += 3)
        for (int x = g.rect.width() / 4; x < g.rect.width() * 3 / 4; x += 3) {
            ++total;
            same += colourDistance(exported.pixel(g.rect.left + x, g.rect.top + y), ref.pixel(x, y)) <= 12;
        }
    EXPECT_GT(same, total * 9 / 10) << same << " of " << total;
    const QImage upsideDown = ref.mirrored(false, true);
    int flippedSame = 0;
    for (int y = g.rect.height() / 4; y < g.rect.height() * 3 / 4; y += 3)
        for (int x = g.rect.width() / 4; x < g.rect.width() * 3 / 4; x += 3)
            flippedSame +=
                colourDistance(exported.pixel(g.rect.left + x, g.rect.top + y), upsideDown.pixel(x, y)) <= 12;
    EXPECT_LT(flippedSame, same) << "the check cannot tell the image from its mirror";

    // The measurement line crosses its midpoint in the measurement colour.
    const QColor colour = roleColor(currentTheme(), cMeasure);
    const QPoint mid = (a + b) / 2;
    int onLine = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            onLine += colourDistance(exported.pixel(mid + QPoint(dx, dy)), colour.rgb()) <= 40;
    EXPECT_GT(onLine, 0);
}

TEST_F(ExportViewport, CyrillicFolderPathIsWritten) {
    const fs::path dir = freshDir(fs::path(u8"Исследования") / fs::path(u8"Пациент Иванов"));
    const fs::path file = dir / fs::path(u8"снимок.png");
    const QImage exported = exportThrough(file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(exported.size(), viewport()->size() * viewport()->devicePixelRatio());
}

TEST_F(ExportViewport, CancelledDialogWritesNothing) {
    const fs::path dir = freshDir("cancel");
    QTimer cancel;
    cancel.setInterval(20);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    cancel.start();
    window->exportImage(vel::ExportFormat::png);
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(window->statusState().message.isEmpty());
}
