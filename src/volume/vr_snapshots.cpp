/*
 * Picks the next free snapshot file name, steps the browsing index through the snapshot list, and
 * intersects a pixel's ray with the clipped volume box to give the entry point in mm.
 */
#include "volume/vr_snapshots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vel {

std::filesystem::path nextSnapshotPath(const std::filesystem::path& folder) {
    char name[32];
    std::error_code ec;
    // Probes the names in order. Passing error_code keeps exists from throwing; a failed check
    // counts as a free name.
    for (int i = 1; i <= kMaxSnapshots; ++i) {
        std::snprintf(name, sizeof name, "snap_%03d.png", i);
        if (!std::filesystem::exists(folder / name, ec)) return folder / name;
    }
    // When all 999 names exist, the last name is returned again.
    return folder / "snap_999.png";
}

void SnapshotList::next() {
    if (paths.empty()) return;
    shown = shown < 0 ? 0 : std::min(shown + 1, int(paths.size()) - 1);
}

void SnapshotList::previous() {
    if (paths.empty()) return;
    shown = shown < 0 ? int(paths.size()) - 1 : std::max(shown - 1, 0);
}

std::optional<Vec3> measurePoint(const VrCamera& cam, const float half[3], const float extent[3], float clip,
                                 float px, float py, int width, int height) {
    const Vec3 rd = pixelRay(cam, px, py, width, height);
    const Vec3 eye = cam.eye();
    // Slab intersection: t0 is the latest entry and t1 the earliest exit over the three axes.
    // Starting t0 at 0 makes an eye inside the box give the eye point itself.
    float t0 = 0, t1 = INFINITY;
    for (size_t a = 0; a < 3; ++a) {
        const float lo = -half[a] * clip, hi = half[a] * clip;
        // A ray parallel to a slab misses unless the eye lies between its planes.
        if (std::fabs(rd[a]) < 1e-12f) {
            if (eye[a] < lo || eye[a] > hi) return std::nullopt;
            continue;
        }
        const float ta = (lo - eye[a]) / rd[a], tb = (hi - eye[a]) / rd[a];
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
    }
    if (t1 < t0) return std::nullopt;
    Vec3 out;
    // Maps the box coordinate from [-half, half] to 0...1 and scales it by the extent. With half
    // 0.5 and extent 300, 0.25 becomes (0.25 + 0.5) x 300 = 225 mm.
    for (size_t a = 0; a < 3; ++a) out[a] = ((t0 * rd[a] + eye[a]) / (2 * half[a]) + 0.5f) * extent[a];
    return out;
}

} // namespace vel
