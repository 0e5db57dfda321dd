#pragma once
// Coronal and sagittal reformat series cut from a cell volume; ordinary series whose pixels are
// Hounsfield values, shown in the main window's panes.

#include "dicom/series.h"
#include "volume/cell_volume.h"

#include <vector>

namespace vel {

enum class ReformatKind { coronal, sagittal };

// One image per cell row (coronal) or column (sagittal), the top row being the highest slice.
std::vector<DicomImage> makeReformatSeries(const CellVolume& cell, const DicomImage& sourceFirstImage,
                                           ReformatKind kind);

// Appends the coronal and sagittal series of list[sourceIndex] (each kind at most once per
// source), linked to it by its id, and records the cell grid on the source. Returns the indices of the series
// added: none when the source is derived, out of range or not a volume.
std::vector<size_t> appendReformatSeries(SeriesList& list, size_t sourceIndex);

} // namespace vel
