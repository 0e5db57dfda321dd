/*
 * Runs the mask file commands through WindowPrompts. Each command checks that there is something
 * to act on, asks for a path, then performs the write, import or surface export and reports the
 * outcome in a message box. When no path is chosen the command returns false without a message.
 * The load keeps an undo snapshot only when the import succeeds.
 */
#include "volume/ui/mask_commands.h"

#include "volume/mask_nifti.h"
#include "volume/stl_surface.h"
#include "volume/stl_writer.h"
#include "volume/ui/volume_text.h"

#include <QWidget>

namespace vel {
namespace {

const QString kNiftiTitle = QStringLiteral("NIfTI");
constexpr double kMiB = 1048576.0;

// Loaders may fail without giving a reason; the message then shows a question mark instead of an
// empty placeholder.
std::string errorText(const std::string& error) { return error.empty() ? std::string("?") : error; }

} // namespace

bool saveMaskDialog(QWidget* owner, VolumeState& state, WindowPrompts& prompts) {
    // Saving needs a mask that belongs to the current volume and has at least one voxel set.
    if (!maskIsBound(state.mask, state.volume) || state.mask.count == 0) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle, textOf("maskEmptySave"));
        return false;
    }
    const auto path =
        prompts.savePath(owner, {fileFilterText("niftiMask", "*.nii.gz"), QStringLiteral("nii.gz"), {}});
    if (!path) return false;
    std::string error;
    if (!writeMaskNifti(*path, state.mask, state.volume, niftiFlagsForVolume(state.volume), error)) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle,
                        formatText("exportFailed", errorText(error).c_str()));
        return false;
    }
    prompts.message(owner, WindowPrompts::Icon::information, kNiftiTitle,
                    formatText("maskSavedVox", static_cast<unsigned long long>(state.mask.count)));
    return true;
}

bool loadMaskDialog(QWidget* owner, VolumeState& state, WindowPrompts& prompts) {
    if (state.volume.sizeX == 0) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle, textOf("openMprFirst"));
        return false;
    }
    const auto path = prompts.openPath(
        owner, {fileFilterText("niftiMask", "*.nii.gz *.nii"), QStringLiteral("nii.gz"), {}});
    if (!path) return false;
    std::string error;
    // The snapshot is taken before the import touches the mask, so a successful load can be
    // undone; after a failure it is discarded again.
    const bool kept = state.maskHistory.record(state.mask);
    if (!importMaskNifti(*path, state.mask, state.volume, niftiFlagsForVolume(state.volume), error)) {
        if (kept) state.maskHistory.discardLast();
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle,
                        formatText("importFailed", errorText(error).c_str()));
        return false;
    }
    if (owner) owner->update();
    prompts.message(owner, WindowPrompts::Icon::information, kNiftiTitle,
                    formatText("maskLoadedVox", static_cast<unsigned long long>(state.mask.count)));
    return true;
}

bool exportRegionStl(QWidget* owner, VolumeState& state, WindowPrompts& prompts) {
    if (!maskIsBound(state.mask, state.volume) || state.mask.count == 0) {
        prompts.message(owner, WindowPrompts::Icon::warning, textOf("regionStlTitle"), textOf("regionEmpty"));
        return false;
    }
    const auto path =
        prompts.savePath(owner, {QStringLiteral("STL (*.stl);;*.* (*.*)"), QStringLiteral("stl"), {}});
    if (!path) return false;
    std::vector<StlVertex> vertices;
    uint32_t triangles = 0;
    if (const std::optional<StlGrid> grid = buildRegionStlGrid(state.mask, state.volume)) {
        vertices.reserve(kVertexReserve);
        // The surface is taken at level 0.5, between the mask values 0 and 1.
        extractClosedSurface(*grid, 0.5f, 0, vertices);
    }
    // An empty surface, including the case where no grid could be built, is reported as a failure
    // without writing the file.
    if (vertices.empty() || !writeBinaryStl(*path, vertices, triangles)) {
        prompts.message(owner, WindowPrompts::Icon::warning, textOf("regionStlTitle"),
                        textOf("regionStlFail"));
        return false;
    }
    // The size follows from the triangle count: 10000 triangles give 84 + 50 * 10000 = 500084
    // bytes, about 0.48 MiB.
    const double mb = double(kStlHeaderBytes + kStlTriangleBytes * triangles) / kMiB;
    prompts.message(owner, WindowPrompts::Icon::information, textOf("regionStlTitle"),
                    formatText("regionStlDone", triangles, mb));
    return true;
}

} // namespace vel
