#pragma once
// The 3D view's snapshot files and the list the window browses, and the measuring ray.

#include "volume/vr_camera.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vel {

inline constexpr int kMaxSnapshots = 999;

// The first "snap_%03d.png" of the folder that does not exist, from 1; snap_999.png when all do.
std::filesystem::path nextSnapshotPath(const std::filesystem::path& folder);

// The snapshot list and the entry shown (-1: the live view).
struct SnapshotList {
    std::vector<std::filesystem::path> paths;
    int shown = -1;

    // From the live view the first, at the end the last.
    void next();
    // From the live view the last, at the first entry the first.
    void previous();
    void append(const std::filesystem::path& p) { paths.push_back(p); }
};

// The point in mm where the ray of pixel (px, py) enters the box [-half * clip, +half * clip];
// nothing when it misses.
std::optional<Vec3> measurePoint(const VrCamera& cam, const float half[3], const float extent[3], float clip,
                                 float px, float py, int width, int height);

} // namespace vel
