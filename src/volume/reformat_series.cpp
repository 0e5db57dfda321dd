#include "volume/reformat_series.h"

#include <cmath>

namespace vel {
namespace {

const char* uidSuffix(ReformatKind kind) { return kind == ReformatKind::coronal ? "-COR" : "-SAG"; }
const char* nameSuffix(ReformatKind kind) { return kind == ReformatKind::coronal ? " Cor" : " Sag"; }

DicomImage reformatHeader(const CellVolume& cell, const DicomImage& src, ReformatKind kind, int32_t i) {
    const bool coronal = kind == ReformatKind::coronal;
    DicomImage im;
    im.rows = uint32_t(cell.sizeZ);
    im.columns = uint32_t(coronal ? cell.sizeX : cell.sizeY);
    im.bitsAllocated = 16;
    im.bitsStored = 16;
    im.highBit = 15;
    im.samplesPerPixel = 1;
    im.pixelSigned = true;
    im.rescaleSlope = 1.0f;
    im.rescaleIntercept = 0.0f;
    im.pixelSpacingX = coronal ? cell.spacingX : cell.spacingY;
    im.pixelSpacingY = cell.spacingZ;
    im.sliceThickness = cell.spacingZ;
    im.windowCenter = src.windowCenter;
    im.windowWidth = src.windowWidth;
    const float step = coronal ? cell.spacingY : cell.spacingX;
    im.instanceNumber = i;
    im.positionKey = int32_t(std::trunc(double(float(i) * step) * 1000.0));
    im.imagePosition[0] = 0;
    im.imagePosition[1] = 0;
    im.imagePosition[2] = float(i) * step;
    im.sliceNormal[0] = 0;
    im.sliceNormal[1] = 0;
    im.sliceNormal[2] = 1.0f;
    im.columnCosineY = 1.0f;
    im.seriesUid = src.seriesUid + uidSuffix(kind);
    im.seriesDescription = src.seriesDescription + nameSuffix(kind);
    im.patientName = src.patientName;
    im.modality = src.modality;
    return im;
}

} // namespace

std::vector<DicomImage> makeReformatSeries(const CellVolume& cell, const DicomImage& src, ReformatKind kind) {
    const bool coronal = kind == ReformatKind::coronal;
    const bool normalDown = src.sliceNormal[2] < 0;
    const bool mirrorY = src.columnCosineY < 0;
    const int32_t count = coronal ? cell.sizeY : cell.sizeX;
    std::vector<DicomImage> images;
    images.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        DicomImage im = reformatHeader(cell, src, kind, i);
        im.pixels.resize(im.frameBytes());
        uint8_t* out = im.pixels.data();
        for (int32_t r = 0; r < int32_t(im.rows); ++r) {
            const int32_t z = normalDown ? r : cell.sizeZ - 1 - r;
            for (int32_t c = 0; c < int32_t(im.columns); ++c) {
                const int32_t x = coronal ? c : i;
                const int32_t y = coronal ? i : (mirrorY ? cell.sizeY - 1 - c : c);
                const int16_t v =
                    cell.voxels[size_t(x) + size_t(cell.sizeX) * (size_t(y) + size_t(cell.sizeY) * z)];
                *out++ = uint8_t(uint16_t(v) & 0xFF);
                *out++ = uint8_t(uint16_t(v) >> 8);
            }
        }
        images.push_back(std::move(im));
    }
    return images;
}

std::vector<size_t> appendReformatSeries(SeriesList& list, size_t sourceIndex) {
    std::vector<size_t> created;
    if (sourceIndex >= list.size() || list[sourceIndex].reformatted) return created;
    std::optional<CellVolume> cell = buildCellVolume(list[sourceIndex]);
    if (!cell) return created;
    const DicomImage first = [&] {
        DicomImage head = list[sourceIndex].images.front();
        head.pixels = {};
        head.tags = {};
        return head;
    }();
    for (ReformatKind kind : {ReformatKind::coronal, ReformatKind::sagittal}) {
        const std::string uid = first.seriesUid + uidSuffix(kind);
        bool exists = false;
        for (const Series& s : list)
            if (!s.images.empty() && s.images.front().seriesUid == uid) exists = true;
        if (exists) continue;
        Series out;
        out.images = makeReformatSeries(*cell, first, kind);
        out.name = out.images.front().seriesDescription;
        out.reformatted = true;
        out.sourceIndex = int32_t(sourceIndex);
        out.gridX = cell->sizeX;
        out.gridY = cell->sizeY;
        out.gridZ = cell->sizeZ;
        list.push_back(std::move(out));
        created.push_back(list.size() - 1);
    }
    Series& source = list[sourceIndex];
    source.gridX = cell->sizeX;
    source.gridY = cell->sizeY;
    source.gridZ = cell->sizeZ;
    return created;
}

} // namespace vel
