#pragma once
// Series-panel thumbnails: an area-averaged 24-bit picture of an image, longer side 192 pixels.

#include "dicom/dicom_image.h"

#include <QImage>

namespace vel {

inline constexpr int kThumbnailSide = 192;

// Each thumbnail pixel averages its cell of source pixels; greyscale goes through the image's
// window (centre 128 when neither centre nor width is positive) and MONOCHROME1 inversion.
// A null image for an undrawable image.
QImage makeThumbnail(const DicomImage& img);

} // namespace vel
