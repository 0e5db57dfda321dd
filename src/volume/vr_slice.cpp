/*
 * Builds the active 2D image as an RGBA slice and finds the plane of the VR grid it occupies.
 * refreshSlice validates the request and compares it with the SliceKey of the last build, calling
 * buildSlice only when the series, the image or the window differs. buildSlice then picks the axis
 * and position: acquired images go along z, coronal reformats along y and other reformats along x.
 * It then windows each stored value to grey, flipping rows and columns for reformats. The slice
 * and the key are always set or cleared together.
 */
#include "volume/vr_slice.h"

#include "dicom/modality_value.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// A window centre or width that differs from the last build by up to this much reuses the existing
// slice.
constexpr float kWindowTolerance = 0.5f;

// Rescales the stored value to a modality value, then windows it linearly. With centre 40 and
// width 400, -160 gives 0, 40 gives 127 (0.5 x 255 truncated) and 240 or more gives 255. A width
// below 1 counts as 1 in the divisor.
uint8_t grey(const DicomImage& im, size_t pixel, float centre, float width) {
    const float hu = modalityValue(float(storedValue(im, pixel)), im);
    return uint8_t(std::min(1.0f, std::max(0.0f, (hu - (centre - width / 2)) / std::max(width, 1.0f))) *
                   255.0f);
}

// Only greyscale 16-bit images qualify, and only when the pixel buffer holds two bytes for every
// column x row.
bool suitable(const DicomImage& im) {
    return !im.isColor && im.bitsAllocated == 16 && im.columns > 0 && im.rows > 0 &&
           im.pixels.size() >= size_t(im.columns) * im.rows * 2;
}

// Truncates v and clamps it to 0...count - 1, so negative or far positions land on the first or
// last plane.
int32_t planeIndex(float v, int32_t count) { return std::min(int32_t(std::max(0.0f, v)), count - 1); }

// A reformat whose series UID ends in "-COR" is placed along y; any other reformat goes along x.
bool isCoronal(const DicomImage& im) {
    const std::string& uid = im.seriesUid;
    return uid.size() >= 4 && uid.compare(uid.size() - 4, 4, "-COR") == 0;
}

void buildSlice(VrSlice& slice, const VrVolume& vol, const SliceRequest& r) {
    const DicomImage& im = r.series->images[size_t(r.image)];
    const int32_t cols = int32_t(im.columns), rows = int32_t(im.rows);
    slice.width = cols;
    slice.height = rows;
    // Alpha is 255 everywhere; the grey loop below overwrites only the RGB bytes.
    slice.rgba.assign(size_t(cols) * size_t(rows) * 4, 255);
    // The reformat placement needs the source series' first image for orientation, so a reformat
    // without a source is placed like an acquired image.
    const bool reformat = r.series->reformatted && r.source && !r.source->images.empty();
    bool flipRows = false, flipColumns = false;
    if (!reformat) {
        double key = 0;
        // The image position projected on the slice normal, comparable with firstKey.
        for (int a = 0; a < 3; ++a) key += double(im.imagePosition[a]) * vol.sliceNormal[a];
        const double v = vol.sliceSpacing > 0 ? (key - vol.firstKey) / vol.sliceSpacing : 0;
        // Converts the acquired slice index to a grid plane. With 100 slices, sizeZ 50 and v 37,
        // this gives 18.5, so k is 18 and the position is 18.5 / 50 = 0.37, the plane's centre.
        const int32_t k =
            planeIndex(float(std::max(0.0, v) * vol.sizeZ / std::max(1, vol.sliceCount)), vol.sizeZ);
        slice.axis = 0;
        slice.position = (float(k) + 0.5f) / float(vol.sizeZ);
    } else {
        const DicomImage& src = r.source->images.front();
        const bool coronal = isCoronal(im);
        const float extent = coronal ? vol.extent[1] : vol.extent[0];
        const int32_t count = coronal ? vol.sizeY : vol.sizeX;
        const float z = im.imagePosition[2];
        // The image's z position is taken as mm along the reformat axis. With an extent of 250 mm,
        // a count of 512 and z at 125, k is 256.
        const int32_t k = planeIndex(extent > 0 ? z / extent * float(count) : 0.0f, count);
        slice.axis = coronal ? 1 : 2;
        slice.position = (float(k) + 0.5f) / float(count);
        // Rows are flipped unless the source's slice normal has a negative z.
        flipRows = !(src.sliceNormal[2] < 0);
        flipColumns = !coronal && src.columnCosineY < 0;
    }
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t r2 = flipRows ? rows - 1 - row : row;
        uint8_t* out = slice.rgba.data() + size_t(row) * size_t(cols) * 4;
        for (int32_t u = 0; u < cols; ++u) {
            const int32_t u2 = flipColumns ? cols - 1 - u : u;
            const uint8_t g = grey(im, size_t(r2) * size_t(cols) + size_t(u2), r.centre, r.width);
            out[u * 4] = out[u * 4 + 1] = out[u * 4 + 2] = g;
        }
    }
}

} // namespace

bool refreshSlice(VrSlice& slice, SliceKey& key, const VrVolume& vol, const SliceRequest& r) {
    const bool valid = r.series && r.image >= 0 && size_t(r.image) < r.series->images.size() &&
                       suitable(r.series->images[size_t(r.image)]) && vol.sizeX > 0;
    // An unusable request drops the slice. The call reports a change only if a slice was shown
    // before.
    if (!valid) {
        const bool had = slice.present();
        slice = {};
        key = {};
        return had;
    }
    if (slice.present() && key.seriesIndex == r.seriesIndex && key.image == r.image &&
        std::fabs(key.centre - r.centre) <= kWindowTolerance &&
        std::fabs(key.width - r.width) <= kWindowTolerance)
        return false;
    buildSlice(slice, vol, r);
    // The key records what was built, so later requests within tolerance return false.
    key = {r.seriesIndex, r.image, r.centre, r.width};
    return true;
}

} // namespace vel
