/*
 * Builds a thumbnail by giving each thumbnail pixel a cell of source pixels and averaging that
 * cell. Colour images average the first three of each pixel's four bytes. Greyscale images average
 * stored values and map the mean through modalityValue and the window. makeThumbnail sizes the
 * result from the physical aspect and then fills it cell by cell.
 */
#include "view/thumbnail.h"

#include "dicom/modality_value.h"
#include "view/display_pipeline.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

struct Cell {
    uint32_t x0, x1, y0, y1; // source range, end exclusive, never empty
};

Cell cellOf(const DicomImage& img, int tx, int ty, int tw, int th) {
    // The 64-bit product keeps i × size from overflowing. For example, 100 columns over 192 cells
    // gives both edges of the first cell as 0, and that cell is widened to 0..1 below.
    auto edge = [](int i, int n, uint32_t size) { return uint32_t(uint64_t(i) * size / uint32_t(n)); };
    Cell c{edge(tx, tw, img.columns), edge(tx + 1, tw, img.columns), edge(ty, th, img.rows),
           edge(ty + 1, th, img.rows)};
    c.x1 = std::max(c.x1, c.x0 + 1);
    c.y1 = std::max(c.y1, c.y0 + 1);
    return c;
}

QRgb colourCell(const DicomImage& img, const Cell& c) {
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t y = c.y0; y < c.y1; ++y)
        for (uint32_t x = c.x0; x < c.x1; ++x) {
            const uint8_t* p = &img.pixels[(size_t(y) * img.columns + x) * 4];
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
        }
    uint64_t n = uint64_t(c.x1 - c.x0) * (c.y1 - c.y0);
    // Adding n / 2 before dividing rounds to the nearest value instead of down.
    return qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
}

QRgb greyCell(const DicomImage& img, const Cell& c, double center, double width) {
    double sum = 0;
    for (uint32_t y = c.y0; y < c.y1; ++y)
        for (uint32_t x = c.x0; x < c.x1; ++x) sum += storedValue(img, size_t(y) * img.columns + x);
    double mean = sum / (double(c.x1 - c.x0) * (c.y1 - c.y0));
    double value = modalityValue(mean, img);
    // A width below 1 divides by 1, which makes the window a near step at its lower edge. For
    // example, centre 40, width 400 and value 40 give 0.5, which becomes grey 128.
    double g = std::clamp((value - (center - width / 2)) / std::max(1.0, width), 0.0, 1.0);
    if (img.monochrome1) g = 1 - g;
    int b = int(std::lround(g * 255));
    return qRgb(b, b, b);
}

} // namespace

QImage makeThumbnail(const DicomImage& img) {
    if (!drawableImage(img)) return {};
    // The longer physical side gets the full length.
    double w = img.columns, h = img.rows;
    // Spacing is applied only when it changes the aspect, so equal spacing leaves the pixel counts
    // as they are.
    if (imageAspect(img.columns, img.rows, img.pixelSpacingX, img.pixelSpacingY) !=
        imageAspect(img.columns, img.rows, 1, 1)) {
        w *= img.pixelSpacingX;
        h *= img.pixelSpacingY;
    }
    int tw = kThumbnailSide, th = kThumbnailSide;
    // For example, a 512 × 256 image gives a 192 × 96 thumbnail.
    if (w >= h)
        th = std::max(1, int(std::lround(kThumbnailSide * h / w)));
    else
        tw = std::max(1, int(std::lround(kThumbnailSide * w / h)));
    double center = img.windowCenter, width = img.windowWidth;
    if (!(center > 0) && !(width > 0)) center = 128;
    QImage out(tw, th, QImage::Format_RGB888);
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) {
            Cell c = cellOf(img, tx, ty, tw, th);
            out.setPixel(tx, ty, img.isColor ? colourCell(img, c) : greyCell(img, c, center, width));
        }
    return out;
}

} // namespace vel
