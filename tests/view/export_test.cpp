// Export files, clipboard and printing of captured images.

#include "load/text_table.h"
#include "test_data.h"
#include "ui/export_capture.h"
#include "ui/export_image.h"

#include <QApplication>
#include <QClipboard>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace vel;
namespace fs = std::filesystem;

namespace {

// Asymmetric picture: a flip or a channel swap changes it.
QImage markedImage(int w, int h) {
    // A dim fill with a red top-left block, a blue bottom-right block and yellow text. A flip or a
    // swap of the red and blue channels moves or changes the coloured blocks.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20, 30, 40));
    QPainter p(&img);
    p.fillRect(0, 0, w / 4, h / 4, QColor(250, 0, 0));
    p.fillRect(w - w / 3, h - h / 5, w / 3, h / 5, QColor(0, 0, 240));
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("12.3 мм"));
    return img;
}

// Clears earlier contents so each case starts from an empty folder; the failure case counts the
// entries in it.
fs::path freshDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / "veldor_export_test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Passes the path as UTF-16, so non-ASCII folder names reach QImage without a narrow-encoding
// step.
QImage readBack(const fs::path& p) { return QImage(QString::fromStdU16String(p.u16string())); }

} // namespace

TEST(Export, PngEqualsTheCapturedPixels) {
    const QImage frame = markedImage(321, 207);
    const fs::path file = freshDir("png") / "VELDOR.png";
    std::string error;
    ASSERT_TRUE(writeImageFile(frame, file, ExportFormat::png, error)) << error;
    const QImage back = readBack(file);
    ASSERT_EQ(back.size(), frame.size());
    // PNG is lossless, so the pixels must match exactly once converted to the same format.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), frame);
}

TEST(Export, JpegKeepsSizeAndOrientation) {
    const QImage frame = markedImage(200, 120);
    const fs::path file = freshDir("jpeg") / "VELDOR.jpg";
    std::string error;
    ASSERT_TRUE(writeImageFile(frame, file, ExportFormat::jpeg, error)) << error;
    const QImage back = readBack(file);
    ASSERT_EQ(back.size(), frame.size());
    // JPEG is lossy, so only colours well inside each block are checked. (5,5) lies in the 50×30
    // red block; (195,115) lies in the blue block spanning x 134–199 and y 96–119.
    EXPECT_GT(qRed(back.pixel(5, 5)), 200);
    EXPECT_GT(qBlue(back.pixel(195, 115)), 200);
}

TEST(Export, CyrillicFoldersAreWritten) {
    const fs::path dir = freshDir("cyr") / fs::path(u8"Исследования") / fs::path(u8"Пациент Иванов");
    fs::create_directories(dir);
    const fs::path file = dir / fs::path(u8"снимок.png");
    std::string error;
    ASSERT_TRUE(writeImageFile(markedImage(40, 30), file, ExportFormat::png, error)) << error;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(readBack(file).size(), QSize(40, 30));
}

TEST(Export, FailedWriteKeepsTheOldFileAndSaysWhy) {
    const fs::path dir = freshDir("fail");
    const fs::path file = dir / "VELDOR.png";
    { std::ofstream(file) << "old"; }
    std::string error;
    // A null image must fail, set an error, and leave the existing file's content "old".
    EXPECT_FALSE(writeImageFile(QImage(), file, ExportFormat::png, error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(file);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "old");

    error.clear();
    EXPECT_FALSE(writeImageFile(markedImage(10, 10), dir / "missing" / "x.png", ExportFormat::png, error));
    EXPECT_FALSE(saveFailureText(dir / "missing" / "x.png", error).isEmpty());
    // Exactly one entry remains: the old file. The failed write into a missing folder created
    // neither that folder nor any stray file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The failure texts of export, print and clipboard follow the interface language.
TEST(ExportFailureTexts, ComeFromTheTextTableInEveryLanguage) {
    // The language is global state shared across cases, so it is saved here and restored after the
    // loop.
    const int saved = language();
    std::set<QString> seen;
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        SCOPED_TRACE(lang);
        selectLanguage(lang);
        const QString save = saveFailureText("/x/y.png", "disk full");
        // The text is the table's entry, then ": " and the file name alone, without its folder;
        // the reason follows in parentheses at the end.
        EXPECT_TRUE(save.startsWith(QString::fromUtf8(lookupText("saveFailed")) + ": y.png"));
        EXPECT_TRUE(save.endsWith(" (disk full)"));
        for (const QString& text : {clipboardFailureText(), printFailureText()}) EXPECT_FALSE(text.isEmpty());
        seen.insert(clipboardFailureText());
    }
    selectLanguage(saved);
    // Each language gives a distinct clipboard text, so no language falls back to another's.
    EXPECT_EQ(seen.size(), size_t(kLanguageCount));
}

TEST(Print, BitmapIsScaledToFitAndCentred) {
    struct Case {
        const char* name;
        QSizeF page;
        QSize bitmap;
        QRectF expected;
    };
    // Scale is the smaller ratio of page to bitmap. 1000/400 = 2.5 against 2000/100 gives
    // 1000×250, centred at y = 875. 1000/100 against 1000/400 = 2.5 gives 250×1000 at x = 375. An
    // empty bitmap treated as 1×1 scales by 100 to 100×100 at y = 50.
    const Case cases[] = {
        {"wide bitmap on portrait page fits the width", {1000, 2000}, {400, 100}, {0, 875, 1000, 250}},
        {"tall bitmap fits the height", {1000, 1000}, {100, 400}, {375, 0, 250, 1000}},
        {"empty bitmap counts as one pixel", {100, 200}, {0, 0}, {0, 50, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF r = fitCentred(c.page, c.bitmap);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

TEST(Print, PdfPageHoldsTheImageScaledAndCentred) {
    const fs::path dir = freshDir("print");
    const fs::path pdf = dir / "page.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(QColor(200, 0, 0));
    ASSERT_TRUE(printImage(printer, wide));

    // Needs the pdftoppm program on the path. At 36 dpi with -singlefile it writes page.png next
    // to the PDF, and a non-zero exit fails the case.
    const std::string cmd =
        "pdftoppm -r 36 -png -singlefile '" + pdf.string() + "' '" + (dir / "page").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const QImage page = readBack(dir / "page.png");
    ASSERT_FALSE(page.isNull());
    int top = page.height(), bottom = -1, left = page.width(), right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qRed(page.pixel(x, y)) > 150 && qGreen(page.pixel(x, y)) < 80) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "nothing red on the page";
    EXPECT_LE(left, 1);
    EXPECT_GE(right, page.width() - 2);
    const double expectedHeight = page.width() / 4.0;
    // A 4:1 bitmap across the full page width is width/4 tall and centred vertically, within 2
    // pixels.
    EXPECT_NEAR(bottom - top + 1, expectedHeight, 2.0);
    EXPECT_NEAR((top + bottom) / 2.0, page.height() / 2.0, 2.0);
}

TEST(Clipboard, CopiesTheImageAndRefusesAnEmptyOne) {
    const QImage frame = markedImage(64, 48);
    ASSERT_TRUE(copyImageToClipboard(frame));
    // The clipboard must return the exact pixels; an empty image must be refused.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), frame);
    EXPECT_FALSE(copyImageToClipboard(QImage()));
}

TEST(Capture, HiddenOrEmptyWindowCapturesNothing) {
    QWidget empty;
    empty.resize(0, 0);
    // A zero-size widget and a null pointer both give a null image; a shown widget gives its own
    // size.
    EXPECT_TRUE(captureWindow(&empty).isNull());
    QWidget shown;
    shown.resize(120, 80);
    shown.show();
    EXPECT_EQ(captureWindow(&shown).size(), QSize(120, 80));
    EXPECT_TRUE(captureWindow(nullptr).isNull());
}

int main(int argc, char** argv) {
    // The QApplication is needed for widgets, the clipboard and printing, and is created before
    // gtest reads the arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
