/*
 * Renders one MPR plane into pixels. fillGreyTable precomputes the grey level of every possible
 * stored 16-bit value for one window and rescale. renderMprPlane builds voxel-array offsets for
 * each screen column and row from the plane's screen axes, then reads each pixel's stored value,
 * looks it up in the table and tints masked voxels green. renderMprPane sizes the classic bitmap
 * with mprBitmapHeight, fills a fresh table, renders into 0xFFRRGGBB words and unpacks them into
 * RGBA bytes.
 */
#include "volume/mpr_pane.h"

#include "dicom/modality_value.h"
#include "volume/mpr_geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vel {
namespace {

// Used as the exponent of the windowed fraction in 0...1, which lifts mid-greys.
constexpr float kDisplayGamma = 0.45454544f;

uint8_t greyLevel(float hu, float center, float width) {
    // E.g. center 40, width 400: HU -160 maps to 0, HU 240 to 1, and HU 40 to 0.5, which becomes
    // 255 × 0.5^0.4545 ≈ 186.
    float f = (hu - (center - width / 2)) / width;
    f = f > 0.0f ? std::min(f, 1.0f) : 0.0f; // also maps a NaN window to black
    return uint8_t(int(255.0f * std::pow(f, kDisplayGamma)));
}

uint32_t argb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// The step in the voxel array of one voxel along a volume axis.
size_t strideOf(const Volume& v, int axis) {
    return axis == 0 ? 1 : axis == 1 ? size_t(v.sizeX) : size_t(v.sizeX) * size_t(v.sizeY);
}

// Voxel-array offsets of each pixel along one screen axis.
std::vector<size_t> axisOffsets(const MprAxis& axis, size_t stride) {
    std::vector<size_t> out(size_t(axis.pixels));
    // Computed once per frame, so the pixel loop only adds offsets instead of mapping voxels
    // again.
    for (int32_t p = 0; p < axis.pixels; ++p) out[size_t(p)] = size_t(axis.voxelOf(p)) * stride;
    return out;
}

} // namespace

void fillGreyTable(GreyTable& table, const Volume& volume, float center, float width) {
    table.center = center;
    table.width = width;
    table.slope = volume.rescaleSlope;
    table.intercept = volume.rescaleIntercept;
    // Width is floored at 1 to avoid dividing by zero, while the table keeps the requested width
    // so matches() compares against what callers pass.
    const float w = std::max(1.0f, width);
    // s runs over every int16 value, -32768 to 32767, and is stored at index s + kOffset.
    for (int32_t s = -GreyTable::kOffset; s < GreyTable::kOffset; ++s)
        table.grey[size_t(s + GreyTable::kOffset)] =
            greyLevel(modalityValue(float(s), volume.rescaleSlope, volume.rescaleIntercept), center, w);
}

int32_t mprBitmapHeight(const Volume& volume, MprPlane plane) {
    if (!volume.hasVoxels()) return 0;
    float a = 0, b = 1;
    switch (plane) {
    case MprPlane::axial:
        a = float(volume.sizeY), b = float(volume.sizeX);
        break;
    case MprPlane::coronal:
        a = float(volume.sizeZ), b = float(volume.sizeX);
        break;
    case MprPlane::sagittal:
        a = float(volume.sizeZ), b = float(volume.sizeY);
        break;
    }
    // Height is the voxel-count ratio times 256, rounded, with a minimum of 8; e.g. sizeZ 100 and
    // sizeY 512 in sagittal gives 100 × 256 / 512 = 50.
    return std::max(8, int32_t(a * float(kMprBitmapWidth) / b + 0.5f));
}

void renderMprPlane(const Volume& volume, const Mask& mask, MprPlane plane, const int32_t cursor[3],
                    const GreyTable& table, int32_t width, int32_t height, uint32_t* out, size_t stride) {
    if (!volume.hasVoxels() || width <= 0 || height <= 0) return;
    const PlaneAxes a = planeAxes(plane);
    // A cursor outside the volume still shows the nearest edge slice.
    const int32_t cut = std::clamp(cursor[a.through], 0,
                                   a.through == 0   ? volume.sizeX - 1
                                   : a.through == 1 ? volume.sizeY - 1
                                                    : volume.sizeZ - 1);
    // The across axis is always in the slice's plane; the down axis or the cut picks the slice.
    const size_t sliceSize = volume.planeCount();
    // The voxels are held as one pointer per z slice, with offset x + y·sizeX inside a slice. A
    // cut through x or y becomes an in-slice base offset; an axial cut instead selects the slice
    // as z below.
    const size_t base = a.through == 2 ? 0 : size_t(cut) * strideOf(volume, a.through);
    const std::vector<size_t> cols = axisOffsets(mprAcross(volume, plane, width), strideOf(volume, a.across));
    // Along z the offsets serve as slice indices into voxels[], not as array offsets, hence stride
    // 1.
    const std::vector<size_t> rows =
        axisOffsets(mprDown(volume, plane, height), a.down == 2 ? 1 : strideOf(volume, a.down));
    // An empty mask is not read: its pages stay untouched, off the resident memory.
    const uint8_t* inside = maskIsBound(mask, volume) && mask.count > 0 ? mask.bytes.data() : nullptr;
    for (int32_t i = 0; i < height; ++i) {
        uint32_t* line = out + size_t(i) * stride;
        const size_t z = a.through == 2 ? size_t(cut) : a.down == 2 ? rows[size_t(i)] : 0;
        const size_t row = base + (a.down == 2 ? 0 : rows[size_t(i)]);
        const int16_t* values = volume.voxels[z] + row;
        // The mask is one contiguous array with slice z starting at sliceSize·z, so the same
        // in-slice offset addresses it.
        const uint8_t* insideRow = inside ? inside + sliceSize * z + row : nullptr;
        for (int32_t j = 0; j < width; ++j) {
            const size_t at = cols[size_t(j)];
            const uint8_t g = table.at(values[at]);
            if (insideRow && insideRow[at])
                line[j] = argb(uint8_t(int(0.45f * g + 38.5f)), uint8_t(int(0.45f * g + 121.0f)),
                               uint8_t(int(0.45f * g + 49.5f)));
            else
                line[j] = argb(g, g, g);
        }
    }
}

MprImage renderMprPane(const Volume& volume, const Mask& mask, MprPlane plane, const MprView& view) {
    MprImage img;
    const int32_t h = mprBitmapHeight(volume, plane);
    if (h == 0) return img;
    img.width = kMprBitmapWidth;
    img.height = h;
    // The 65536-entry table is allocated on the heap rather than the stack.
    auto table = std::make_unique<GreyTable>();
    fillGreyTable(*table, volume, view.windowCenter, view.windowWidth);
    std::vector<uint32_t> pixels(size_t(img.width) * size_t(h));
    // Stride equals width, so the rows are contiguous.
    renderMprPlane(volume, mask, plane, view.cursor, *table, img.width, h, pixels.data(), size_t(img.width));
    img.rgba.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Unpacks 0xFFRRGGBB into R, G and B; alpha is always 255.
        img.rgba[i * 4] = uint8_t(pixels[i] >> 16);
        img.rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        img.rgba[i * 4 + 2] = uint8_t(pixels[i]);
        img.rgba[i * 4 + 3] = 255;
    }
    return img;
}

} // namespace vel
