#include "volume/ui/mask_commands.h"

#include "volume/mask_nifti.h"
#include "volume/stl_surface.h"
#include "volume/stl_writer.h"

#include <QWidget>

namespace vel {
namespace {

const QString kNiftiTitle = QStringLiteral("NIfTI");
const QString kRegionTitle = QStringLiteral("VELDOR STL региона");
constexpr double kMiB = 1048576.0;

QString errorText(const std::string& error) {
    return error.empty() ? QStringLiteral("?") : QString::fromStdString(error);
}

} // namespace

bool saveMaskDialog(QWidget* owner, VolumeState& state, WindowPrompts& prompts) {
    if (!maskIsBound(state.mask, state.volume) || state.mask.count == 0) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle,
                        QStringLiteral("Маска пуста — загрузите (меню «Сегмент») или нарисуйте кистью."));
        return false;
    }
    const auto path = prompts.savePath(
        owner, {QStringLiteral("Маска NIfTI (*.nii.gz);;Все файлы (*.*)"), QStringLiteral("nii.gz"), {}});
    if (!path) return false;
    std::string error;
    if (!writeMaskNifti(*path, state.mask, state.volume, niftiFlagsForVolume(state.volume), error)) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle,
                        QStringLiteral("Экспорт не удался: ") + errorText(error));
        return false;
    }
    prompts.message(owner, WindowPrompts::Icon::information, kNiftiTitle,
                    QStringLiteral("Маска сохранена: %1 вокс.").arg(state.mask.count));
    return true;
}

bool loadMaskDialog(QWidget* owner, VolumeState& state, WindowPrompts& prompts) {
    if (state.volume.sizeX == 0) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle,
                        QStringLiteral("Откройте MPR (Ctrl+1) — маска привязывается к открытой серии."));
        return false;
    }
    const auto path = prompts.openPath(
        owner,
        {QStringLiteral("Маска NIfTI (*.nii.gz *.nii);;Все файлы (*.*)"), QStringLiteral("nii.gz"), {}});
    if (!path) return false;
    std::string error;
    if (!importMaskNifti(*path, state.mask, state.volume, niftiFlagsForVolume(state.volume), error)) {
        prompts.message(owner, WindowPrompts::Icon::warning, kNiftiTitle,
                        QStringLiteral("Импорт не удался: ") + errorText(error));
        return false;
    }
    if (owner) owner->update();
    prompts.message(
        owner, WindowPrompts::Icon::information, kNiftiTitle,
        QStringLiteral("Маска загружена: %1 вокс.\nКисть (B) правит, «Сохранить маску (NIfTI)» — экспорт.")
            .arg(state.mask.count));
    return true;
}

bool exportRegionStl(QWidget* owner, VolumeState& state, WindowPrompts& prompts) {
    if (!maskIsBound(state.mask, state.volume) || state.mask.count == 0) {
        prompts.message(
            owner, WindowPrompts::Icon::warning, kRegionTitle,
            QStringLiteral("Регион пуст — нарисуйте маску кистью (B) или заливкой (меню «Сегмент»)."));
        return false;
    }
    const auto path =
        prompts.savePath(owner, {QStringLiteral("STL (*.stl);;*.* (*.*)"), QStringLiteral("stl"), {}});
    if (!path) return false;
    std::vector<StlVertex> vertices;
    uint32_t triangles = 0;
    if (const std::optional<StlGrid> grid = buildRegionStlGrid(state.mask, state.volume)) {
        vertices.reserve(kVertexReserve);
        extractClosedSurface(*grid, 0.5f, 0, vertices);
    }
    if (vertices.empty() || !writeBinaryStl(*path, vertices, triangles)) {
        prompts.message(
            owner, WindowPrompts::Icon::warning, kRegionTitle,
            QStringLiteral("Не удалось экспортировать регион: пустая изоповерхность или файл не записан."));
        return false;
    }
    const double mb = double(kStlHeaderBytes + kStlTriangleBytes * triangles) / kMiB;
    prompts.message(
        owner, WindowPrompts::Icon::information, kRegionTitle,
        QStringLiteral("Регион: %1 треугольников (%2 МБ)\nФайл записан.").arg(triangles).arg(mb, 0, 'f', 1));
    return true;
}

} // namespace vel
