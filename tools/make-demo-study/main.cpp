// Writes the bundled demo study: a synthetic CT phantom of the trunk (upper abdomen and chest) with
// realistic Hounsfield values, as a series of CT files made by the program's own DICOM writer.
//   make-demo-study OUTPUT_FOLDER

#include "dicom/dicom_writer.h"
#include "dicom/uids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr int kSlices = 128;
constexpr int kAbdomenSlices = 56; // slices below are abdomen, above chest
constexpr float kSpacingXY = 1.4f, kSpacingZ = 2.5f;
constexpr float kInterceptHu = -1000.0f; // the writer's rescale intercept, slope 1

struct Ellipse {
    float cx, cy, a, b;
    bool inside(float x, float y) const {
        float dx = (x - cx) / a, dy = (y - cy) / b;
        return dx * dx + dy * dy <= 1.0f;
    }
};

// Small deterministic noise so that the tissue is not flat.
float noise(int x, int y, int z) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h % 21) - 10.0f;
}

struct Slice {
    int z;
    float t; // 0 at the lowest slice, 1 at the top
};

// Hounsfield value of the phantom at pixel (x, y) of slice s.
float tissueAt(float x, float y, const Slice& s) {
    bool chest = s.z >= kAbdomenSlices;
    float bodyA = chest ? 112.0f : 106.0f, bodyB = chest ? 82.0f : 86.0f;
    Ellipse body{128, 132, bodyA, bodyB};
    if (!body.inside(x, y)) return -1000;
    if (!Ellipse{128, 132, bodyA - 11, bodyB - 9}.inside(x, y)) return -100; // subcutaneous fat
    if (!Ellipse{128, 132, bodyA - 18, bodyB - 15}.inside(x, y)) return 45;  // abdominal or chest wall muscle

    // Spine: vertebral body with cortical rim, spinal canal, posterior elements.
    Ellipse vertebra{128, 184, 15, 13};
    if (vertebra.inside(x, y)) return Ellipse{128, 184, 12, 10}.inside(x, y) ? 260 : 750;
    if (Ellipse{128, 204, 6, 6}.inside(x, y)) return 15;
    if (Ellipse{128, 206, 13, 10}.inside(x, y)) return 650;
    // Paraspinal muscles.
    if (Ellipse{108, 200, 14, 12}.inside(x, y) || Ellipse{148, 200, 14, 12}.inside(x, y)) return 50;
    // Contrast-filled aorta in front of the spine, vena cava to its right (image left).
    if (Ellipse{138, 160, 10, 10}.inside(x, y)) return 320;
    if (Ellipse{110, 158, 9, 8}.inside(x, y)) return 170;

    if (chest) {
        // Ribs along the inner wall.
        for (int i = 0; i < 14; ++i) {
            float ang = float(i) / 14.0f * 6.2831853f + 0.22f;
            float rx = 128 + (bodyA - 16) * std::cos(ang), ry = 132 + (bodyB - 13) * std::sin(ang);
            if (Ellipse{rx, ry, 4.5f, 4.5f}.inside(x, y)) return 700;
        }
        if (Ellipse{128, 58, 9, 5}.inside(x, y)) return 500; // sternum
        // Heart with contrast in the left ventricle, lying left (image right) of the midline.
        float heartShrink = std::max(0.0f, (s.t - 0.75f) * 120.0f);
        Ellipse heart{146, 112, 38 - heartShrink, 32 - heartShrink};
        if (heart.a > 4 && heart.inside(x, y)) return Ellipse{156, 112, 14, 11}.inside(x, y) ? 280 : 40;
        Ellipse right{82, 122, 40, 58}, left{176, 122, 38, 58};
        if (right.inside(x, y) || left.inside(x, y)) {
            // Pulmonary vessels: a few soft-tissue dots inside the air.
            for (int i = 0; i < 9; ++i) {
                float vx = (i % 2 ? 176.0f : 82.0f) + float((i * 37) % 50 - 25);
                float vy = 122.0f + float((i * 53) % 80 - 40);
                if (Ellipse{vx, vy, 2.5f, 2.5f}.inside(x, y)) return 40;
            }
            return -860;
        }
        return 20; // mediastinal fat and soft tissue
    }

    // Abdomen: liver on the patient's right (image left), spleen and stomach on the left.
    if (Ellipse{88, 118, 50, 46}.inside(x, y)) {
        if (Ellipse{96, 122, 4, 4}.inside(x, y) || Ellipse{78, 108, 3, 3}.inside(x, y))
            return 190; // portal veins
        return 62;
    }
    if (Ellipse{190, 150, 18, 30}.inside(x, y)) return 48;
    if (s.z > 30 && Ellipse{162, 98, 26, 20}.inside(x, y)) return y < 92 ? -1000 : 25; // stomach, air on top
    // Kidneys with contrast-enhanced cortex.
    for (float kx : {88.0f, 168.0f}) {
        Ellipse kidney{kx, 178, 13, 20};
        if (s.z < 40 && kidney.inside(x, y)) return Ellipse{kx, 178, 8, 14}.inside(x, y) ? 30 : 160;
    }
    // Bowel loops with a little gas.
    if (Ellipse{128, 110, 22, 16}.inside(x, y)) return (int(x) / 6 + int(y) / 6) % 5 == 0 ? -700 : 30;
    return -80; // intra-abdominal fat
}

std::vector<uint16_t> sliceSamples(int z) {
    Slice s{z, float(z) / float(kSlices - 1)};
    std::vector<uint16_t> out(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float hu = tissueAt(float(x), float(y), s);
            if (hu > -990) hu += noise(x, y, z);
            out[size_t(y) * kSize + x] = uint16_t(std::clamp(hu - kInterceptHu, 0.0f, 4095.0f));
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-demo-study OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string root(vel::kDemoStudyUidRoot);
    for (int z = 0; z < kSlices; ++z) {
        std::vector<uint16_t> samples = sliceSamples(z);
        vel::DicomSlice slice;
        slice.width = slice.height = kSize;
        slice.pixels = samples;
        slice.sliceIndex = z;
        slice.spacingX = slice.spacingY = kSpacingXY;
        slice.spacingZ = kSpacingZ;
        slice.patientName = "DEMO^PHANTOM";
        slice.windowLevel = 40;
        slice.windowWidth = 400;
        slice.studyUid = root + "1";
        slice.seriesUid = root + "1.1";
        slice.frameOfReferenceUid = root + "1.2";
        slice.sopInstanceUid = root + "1.1." + std::to_string(z + 1);
        slice.studyDate = "20240101";
        slice.seriesDescription = "Phantom CT";
        char name[32];
        std::snprintf(name, sizeof name, "CT%03d.dcm", z + 1);
        if (!vel::writeDicomSlice(folder / name, slice)) {
            std::fprintf(stderr, "make-demo-study: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
