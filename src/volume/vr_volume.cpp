/*
 * Builds the renderer's grids from a plan. It sizes the grid, derives the mm extents and the
 * normalised half box, and copies the slice geometry used to place the 2D slice. It then runs
 * resampling, smoothing, normals and bricks in that order, reporting 70, 90 and 100 and checking
 * for cancellation between steps. Everything is built in a local volume and moved into `out` only
 * on success, so a cancelled build leaves `out` as it was.
 */
#include "volume/vr_volume.h"

#include "volume/table_text.h"

#include <algorithm>

namespace vel {

bool fillVrVolume(VrVolume& out, const VrBuildPlan& plan, VrBuildProgress* progress) {
    VrVolume vol;
    int32_t size[3];
    const int32_t slices = int32_t(plan.slices.size());
    vrGridSize(plan.columns, plan.rows, slices, size);
    vol.sizeX = size[0];
    vol.sizeY = size[1];
    vol.sizeZ = size[2];
    vol.extent[0] = float(plan.columns) * plan.spacingX;
    vol.extent[1] = float(plan.rows) * plan.spacingY;
    vol.extent[2] = float(double(slices) * plan.sliceSpacing);
    const float largest = std::max({vol.extent[0], vol.extent[1], vol.extent[2]});
    // Extents of 300, 300 and 150 give a half box of 0.5, 0.5 and 0.25. Zero extents fall back to
    // 0.5.
    for (int a = 0; a < 3; ++a) vol.half[a] = largest > 0 ? vol.extent[a] * 0.5f / largest : 0.5f;
    std::copy(plan.sliceNormal, plan.sliceNormal + 3, vol.sliceNormal);
    vol.firstKey = plan.firstKey;
    vol.sliceSpacing = plan.sliceSpacing;
    vol.sliceCount = slices;

    // resampleDensity writes into a grid that must already be sized.
    vol.density.resize(vol.voxelCount());
    resampleDensity(vol, plan, progress);
    if (buildCancelled(progress)) return false;
    smoothDensity(vol.density, vol.sizeX, vol.sizeY, vol.sizeZ);
    reportBuild(progress, 70);
    if (buildCancelled(progress)) return false;
    buildGradientGrid(vol);
    reportBuild(progress, 90);
    if (buildCancelled(progress)) return false;
    buildBrickGrid(vol);
    reportBuild(progress, 100);
    out = std::move(vol);
    return true;
}

bool buildVrVolume(VrVolume& out, const Series& series, std::string& message, VrBuildProgress* progress) {
    // The failure text is set first and cleared only on success, so every false return carries it.
    message = tableText(kMsgVrBuildFailed);
    const std::optional<VrBuildPlan> plan = planVrVolume(series);
    if (!plan || !fillVrVolume(out, *plan, progress)) return false;
    message.clear();
    return true;
}

} // namespace vel
