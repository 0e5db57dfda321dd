#include "volume/mpr_pane.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr float kDisplayGamma = 0.45454544f;

struct PlaneSampler {
    const Volume& v;
    MprPlane plane;
    int32_t h;
    int32_t cx, cy, cz;

    // Voxel coordinates of bitmap pixel (j, i); 64-bit products keep large volumes exact.
    void voxel(int32_t j, int32_t i, int32_t& x, int32_t& y, int32_t& z) const {
        const int64_t w = kMprBitmapWidth;
        const int64_t zRow = v.flipZ ? i : h - 1 - i;
        switch (plane) {
        case MprPlane::axial:
            x = int32_t(j * int64_t(v.sizeX) / w);
            y = int32_t((v.flipY ? h - 1 - i : i) * int64_t(v.sizeY) / h);
            z = cz;
            break;
        case MprPlane::coronal:
            x = int32_t(j * int64_t(v.sizeX) / w);
            y = cy;
            z = int32_t(zRow * v.sizeZ / h);
            break;
        case MprPlane::sagittal:
            x = cx;
            y = int32_t((v.flipY ? w - 1 - j : j) * int64_t(v.sizeY) / w);
            z = int32_t(zRow * v.sizeZ / h);
            break;
        }
    }
};

uint8_t greyLevel(float hu, float center, float width) {
    float f = (hu - (center - width / 2)) / width;
    f = f > 0.0f ? std::min(f, 1.0f) : 0.0f; // also maps a NaN window to black
    return uint8_t(int(255.0f * std::pow(f, kDisplayGamma)));
}

} // namespace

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
    return std::max(8, int32_t(a * float(kMprBitmapWidth) / b + 0.5f));
}

MprImage renderMprPane(const Volume& volume, const Mask& mask, MprPlane plane, const MprView& view) {
    MprImage img;
    const int32_t h = mprBitmapHeight(volume, plane);
    if (h == 0) return img;
    img.width = kMprBitmapWidth;
    img.height = h;
    img.rgba.resize(size_t(img.width) * size_t(h) * 4);
    const PlaneSampler sampler{volume, plane, h, view.cursor[0], view.cursor[1], view.cursor[2]};
    const bool tint = maskIsBound(mask, volume);
    const float width = std::max(1.0f, view.windowWidth);
    uint8_t* out = img.rgba.data();
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < kMprBitmapWidth; ++j) {
            int32_t x = 0, y = 0, z = 0;
            sampler.voxel(j, i, x, y, z);
            const uint8_t g = greyLevel(huAt(volume, x, y, z), view.windowCenter, width);
            if (tint && maskAt(mask, x, y, z)) {
                out[0] = uint8_t(int(0.45f * g + 38.5f));
                out[1] = uint8_t(int(0.45f * g + 121.0f));
                out[2] = uint8_t(int(0.45f * g + 49.5f));
            } else {
                out[0] = out[1] = out[2] = g;
            }
            out[3] = 255;
            out += 4;
        }
    }
    return img;
}

} // namespace vel
