#pragma once
// Mean modality value over a region of an image, with the pixel rules of the measuring tools: a
// pixel (col, row) belongs to a box or an ellipse by its integer coordinates.

#include "dicom/dicom_image.h"
#include "dicom/modality_value.h"

namespace vel {

// Greyscale with a full pixel buffer.
bool hasGreyPixels(const DicomImage& img);

// Pixel range of a box, clamped to the image; empty (col0 > col1 or row0 > row1) when it misses it.
struct PixelBox {
    int col0, col1, row0, row1;
};
PixelBox pixelBox(const DicomImage& img, double x0, double y0, double x1, double y1);

// Average modality value of the box pixels `inside` accepts; 0 when there is none.
template <typename Inside> double regionMean(const DicomImage& img, const PixelBox& box, Inside inside) {
    if (!hasGreyPixels(img)) return 0.0;
    double sum = 0.0;
    long long n = 0;
    for (int row = box.row0; row <= box.row1; ++row)
        for (int col = box.col0; col <= box.col1; ++col) {
            if (!inside(col, row)) continue;
            sum += modalityValue(double(storedValue(img, size_t(row) * img.columns + size_t(col))), img);
            ++n;
        }
    return n ? sum / double(n) : 0.0;
}

// Mean inside the ellipse inscribed in the box of (xa, ya) and (xb, yb); 0 when the box is flat.
double ellipseMean(const DicomImage& img, double xa, double ya, double xb, double yb);

} // namespace vel
