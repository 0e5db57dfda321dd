/*
 * Cuts coronal and sagittal series out of a cell volume and adds them to the series list.
 * makeReformatPair builds both kinds from one cell volume and the source's pixel-free first
 * header. reformatHeader gives each image its size, spacing and position along the cut axis, and
 * cutCoronal or cutSagittal fill the pixels with slices spread over cores. appendReformatPair
 * links the new series to the source by id and records the grid; appendReformatSeries runs the
 * whole path on the calling thread. The UID suffixes also mark existing reformats, so duplicates
 * are skipped.
 */
#include "volume/reformat_series.h"

#include "dicom/byte_order.h"
#include "volume/parallel_rows.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

const char* uidSuffix(ReformatKind kind) { return kind == ReformatKind::coronal ? "-COR" : "-SAG"; }
const char* nameSuffix(ReformatKind kind) { return kind == ReformatKind::coronal ? " Cor" : " Sag"; }

bool hasSeriesWithUid(const SeriesList& list, const std::string& uid) {
    for (const Series& s : list)
        if (!s.images.empty() && s.images.front().seriesUid == uid) return true;
    return false;
}

// Image i of a coronal series is cell row y = i, and image i of a sagittal series is cell column x
// = i. In both, the image rows are the cell's z slices and the columns are the remaining axis.
DicomImage reformatHeader(const CellVolume& cell, const DicomImage& src, ReformatKind kind, int32_t i) {
    const bool coronal = kind == ReformatKind::coronal;
    DicomImage im;
    im.rows = uint32_t(cell.sizeZ);
    im.columns = uint32_t(coronal ? cell.sizeX : cell.sizeY);
    im.bitsAllocated = 16;
    im.bitsStored = 16;
    im.highBit = 15;
    im.samplesPerPixel = 1;
    // Signed, with slope 1 and intercept 0, so a stored sample reads back as the cell value
    // itself.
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
    // Millimetres along the cut axis, in thousandths: with step 0.5, image 3 sits at 1.5 mm and
    // gets key 1500.
    im.positionKey = int32_t(std::trunc(double(float(i) * step) * 1000.0));
    im.imagePosition[0] = 0;
    im.imagePosition[1] = 0;
    im.imagePosition[2] = float(i) * step;
    im.sliceNormal[0] = 0;
    im.sliceNormal[1] = 0;
    // A fixed upward normal with positions i * step makes the images' slice keys rise with their
    // index.
    im.sliceNormal[2] = 1.0f;
    im.columnCosineY = 1.0f;
    im.seriesUid = src.seriesUid + uidSuffix(kind);
    im.seriesDescription = src.seriesDescription + nameSuffix(kind);
    im.patientName = src.patientName;
    im.modality = src.modality;
    return im;
}

// Coronal image y, row of slice z, is cell row (y, z) as it lies in memory: slices go to every core.
void cutCoronal(const CellVolume& cell, const std::vector<uint8_t*>& pixels, bool normalDown) {
    const size_t columns = size_t(cell.sizeX);
    forEachRowParallel(cell.sizeZ, [&](int z) {
        // Flips the slices unless the source normal points down, so the top image row is the
        // highest slice: with 100 slices and an upward normal, slice 0 becomes row 99.
        const size_t row = size_t(normalDown ? z : cell.sizeZ - 1 - z);
        // Cell slice z is one contiguous block of sizeY rows of sizeX voxels, read straight
        // through while y steps across the images.
        const int16_t* in = cell.voxels.data() + size_t(z) * size_t(cell.sizeX) * size_t(cell.sizeY);
        for (int32_t y = 0; y < cell.sizeY; ++y) {
            uint8_t* p = pixels[size_t(y)] + row * columns * 2;
            // Each z writes only its own row of every image, so no two threads write the same
            // bytes.
            for (int32_t x = 0; x < cell.sizeX; ++x, p += 2) setU16le(p, uint16_t(*in++));
        }
    });
}

// Sagittal image x, row of slice z, is a column of that cell slice: read across the slice (which
// stays in cache) and written along the image row. Filling several images at one offset instead
// makes their lines compete for one cache set and runs several times slower.
void cutSagittal(const CellVolume& cell, const std::vector<uint8_t*>& pixels, bool normalDown, bool mirrorY) {
    const size_t columns = size_t(cell.sizeY), stride = size_t(cell.sizeX);
    forEachRowParallel(cell.sizeZ, [&](int z) {
        const size_t row = size_t(normalDown ? z : cell.sizeZ - 1 - z);
        const int16_t* slice = cell.voxels.data() + size_t(z) * stride * size_t(cell.sizeY);
        for (int32_t x = 0; x < cell.sizeX; ++x) {
            uint8_t* p = pixels[size_t(x)] + row * columns * 2;
            for (size_t c = 0; c < columns; ++c, p += 2) {
                // Mirrors the cell y axis when the source's column cosine points the other way.
                const size_t y = mirrorY ? columns - 1 - c : c;
                setU16le(p, uint16_t(slice[y * stride + size_t(x)]));
            }
        }
    });
}

} // namespace

std::vector<DicomImage> makeReformatSeries(const CellVolume& cell, const DicomImage& src, ReformatKind kind) {
    const bool coronal = kind == ReformatKind::coronal;
    const int32_t count = coronal ? cell.sizeY : cell.sizeX;
    std::vector<DicomImage> images;
    // The reserve keeps images from reallocating while pointers into their pixel buffers are
    // collected.
    images.reserve(size_t(count));
    std::vector<uint8_t*> pixels;
    for (int32_t i = 0; i < count; ++i) {
        images.push_back(reformatHeader(cell, src, kind, i));
        images.back().pixels.resize(images.back().frameBytes());
        pixels.push_back(images.back().pixels.data());
    }
    const bool normalDown = src.sliceNormal[2] < 0;
    if (coronal)
        cutCoronal(cell, pixels, normalDown);
    else
        cutSagittal(cell, pixels, normalDown, src.columnCosineY < 0);
    return images;
}

ReformatPair makeReformatPair(const CellVolume& cell, const DicomImage& sourceFirstImage) {
    ReformatPair pair;
    // The source UID lets appendReformatPair check that the list still holds the series the pair
    // was built from.
    pair.sourceUid = sourceFirstImage.seriesUid;
    pair.gridX = cell.sizeX;
    pair.gridY = cell.sizeY;
    pair.gridZ = cell.sizeZ;
    pair.coronal = makeReformatSeries(cell, sourceFirstImage, ReformatKind::coronal);
    pair.sagittal = makeReformatSeries(cell, sourceFirstImage, ReformatKind::sagittal);
    return pair;
}

DicomImage reformatSourceHeader(const Series& source) {
    DicomImage head;
    if (source.images.empty()) return head;
    head = source.images.front();
    head.pixels = {};
    head.tags = {};
    return head;
}

bool hasReformats(const SeriesList& list, size_t sourceIndex) {
    if (sourceIndex >= list.size() || list[sourceIndex].images.empty()) return false;
    const std::string& uid = list[sourceIndex].images.front().seriesUid;
    // Both are required: with only one present, appendReformatSeries still builds, and
    // appendReformatPair adds just the missing kind.
    return hasSeriesWithUid(list, uid + uidSuffix(ReformatKind::coronal)) &&
           hasSeriesWithUid(list, uid + uidSuffix(ReformatKind::sagittal));
}

std::vector<size_t> appendReformatPair(SeriesList& list, size_t sourceIndex, ReformatPair pair) {
    std::vector<size_t> created;
    if (sourceIndex >= list.size() || list[sourceIndex].reformatted || list[sourceIndex].images.empty() ||
        list[sourceIndex].images.front().seriesUid != pair.sourceUid)
        return created;
    // The reformats find their source by id; a list no viewer has numbered yet gets one here.
    if (list[sourceIndex].id == 0) list[sourceIndex].id = unusedSeriesId(list);
    for (ReformatKind kind : {ReformatKind::coronal, ReformatKind::sagittal}) {
        std::vector<DicomImage>& images = kind == ReformatKind::coronal ? pair.coronal : pair.sagittal;
        // Skips a kind that is empty or already listed, so a repeated append adds nothing twice.
        if (images.empty() || hasSeriesWithUid(list, pair.sourceUid + uidSuffix(kind))) continue;
        Series out;
        out.images = std::move(images);
        out.name = out.images.front().seriesDescription;
        out.reformatted = true;
        out.sourceId = list[sourceIndex].id;
        out.gridX = pair.gridX;
        out.gridY = pair.gridY;
        out.gridZ = pair.gridZ;
        list.push_back(std::move(out));
        created.push_back(list.size() - 1);
    }
    // Taken only after the loop, because push_back may reallocate the list and invalidate an
    // earlier reference.
    Series& source = list[sourceIndex];
    source.gridX = pair.gridX;
    source.gridY = pair.gridY;
    source.gridZ = pair.gridZ;
    return created;
}

std::vector<size_t> appendReformatSeries(SeriesList& list, size_t sourceIndex) {
    if (sourceIndex >= list.size() || list[sourceIndex].reformatted || hasReformats(list, sourceIndex))
        return {};
    const std::optional<CellVolume> cell = buildCellVolume(list[sourceIndex]);
    if (!cell) return {};
    return appendReformatPair(list, sourceIndex,
                              makeReformatPair(*cell, reformatSourceHeader(list[sourceIndex])));
}

} // namespace vel
