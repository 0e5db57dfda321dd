#pragma once
// Coronal and sagittal reformat series cut from a cell volume; ordinary series whose pixels are
// Hounsfield values, shown in the main window's panes.

#include "dicom/series.h"
#include "volume/cell_volume.h"

#include <string>
#include <vector>

namespace vel {

enum class ReformatKind { coronal, sagittal };

// One image per cell row (coronal) or column (sagittal), the top row being the highest slice.
std::vector<DicomImage> makeReformatSeries(const CellVolume& cell, const DicomImage& sourceFirstImage,
                                           ReformatKind kind);

// Both reformats of one source, made together (possibly on another thread) and appended together.
struct ReformatPair {
    std::string sourceUid; // series UID of the source's first image
    int32_t gridX = 0, gridY = 0, gridZ = 0;
    std::vector<DicomImage> coronal, sagittal;
};

// `sourceFirstImage` is only read for its header; pass one without pixels to another thread.
ReformatPair makeReformatPair(const CellVolume& cell, const DicomImage& sourceFirstImage);

// The source's first image without pixels or tags: all a reformat takes from it.
DicomImage reformatSourceHeader(const Series& source);

// True when both reformats of the source are already in the list.
bool hasReformats(const SeriesList& list, size_t sourceIndex);

// Appends the pair's series that the list lacks (each kind at most once per source), linked to the
// source by its id, and records the cell grid on the source. Nothing when the source is derived, out of range
// or no longer the series the pair was made from. Returns the indices of the series added.
std::vector<size_t> appendReformatPair(SeriesList& list, size_t sourceIndex, ReformatPair pair);

// Builds and appends the coronal and sagittal series of list[sourceIndex] on this thread.
// Returns the indices of the series added: none when the source is derived, out of range, not a
// volume, or has both already.
std::vector<size_t> appendReformatSeries(SeriesList& list, size_t sourceIndex);

} // namespace vel
