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

// The cell volume is read once in memory order and each voxel written to its place in the image
// of its row (coronal) or column (sagittal), which keeps both kinds cache-friendly.
std::vector<DicomImage> makeReformatSeries(const CellVolume& cell, const DicomImage& src, ReformatKind kind) {
    const bool coronal = kind == ReformatKind::coronal;
    const bool normalDown = src.sliceNormal[2] < 0;
    const bool mirrorY = src.columnCosineY < 0;
    const int32_t count = coronal ? cell.sizeY : cell.sizeX;
    std::vector<DicomImage> images;
    images.reserve(size_t(count));
    std::vector<uint8_t*> pixels;
    for (int32_t i = 0; i < count; ++i) {
        images.push_back(reformatHeader(cell, src, kind, i));
        images.back().pixels.resize(images.back().frameBytes());
        pixels.push_back(images.back().pixels.data());
    }
    const size_t columns = coronal ? size_t(cell.sizeX) : size_t(cell.sizeY);
    const int16_t* in = cell.voxels.data();
    for (int32_t z = 0; z < cell.sizeZ; ++z) {
        const size_t row = size_t(normalDown ? z : cell.sizeZ - 1 - z);
        for (int32_t y = 0; y < cell.sizeY; ++y) {
            const size_t c = size_t(mirrorY ? cell.sizeY - 1 - y : y);
            for (int32_t x = 0; x < cell.sizeX; ++x) {
                const uint16_t v = uint16_t(*in++);
                uint8_t* p = coronal ? pixels[size_t(y)] + (row * columns + size_t(x)) * 2
                                     : pixels[size_t(x)] + (row * columns + c) * 2;
                p[0] = uint8_t(v & 0xFF);
                p[1] = uint8_t(v >> 8);
            }
        }
    }
    return images;
}

std::vector<size_t> appendReformatSeries(SeriesList& list, size_t sourceIndex) {
    std::vector<size_t> created;
    if (sourceIndex >= list.size() || list[sourceIndex].reformatted) return created;
    std::optional<CellVolume> cell = buildCellVolume(list[sourceIndex]);
    if (!cell) return created;
    // The reformats find their source by id; a list no viewer has numbered yet gets one here.
    if (list[sourceIndex].id == 0) list[sourceIndex].id = unusedSeriesId(list);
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
        out.sourceId = list[sourceIndex].id;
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
