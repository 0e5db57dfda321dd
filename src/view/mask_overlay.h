#pragma once
// How the main window's panes show the segmentation mask: the mask slice under an image (acquired
// slices directly, reformat images voxel by voxel as the editing maps them), its outline, the
// stipple of edit mode, and the brush outline under the mouse.

#include "dicom/series.h"
#include "view/pane_geometry.h"
#include "volume/mask.h"
#include "volume/volume.h"
#include "volume/volume_state.h"

#include <QColor>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace vel {

inline const QColor kMaskContourColour(60, 235, 60);
inline const QColor kMaskStippleColour(70, 200, 70);

// The mask under image `image` of series `series`, columns x rows bytes, 255 inside. False (and
// `out` empty) when the mask is not bound or empty, or the image is neither of the volume's series
// nor of one of its reformats.
bool maskSliceOfImage(const Volume& volume, const Mask& mask, const SeriesList& list, size_t series,
                      size_t image, std::vector<uint8_t>& out);

// Each side of an inside pixel whose neighbour is outside or beyond the image, as a 1-pixel line
// between the pixel's corners on the screen.
void drawMaskContour(QPainter& p, const PaneGeometry& g, std::span<const uint8_t> slice,
                     const QColor& colour);

// Every inside pixel with (row + column) even, filled.
void drawMaskStipple(QPainter& p, const PaneGeometry& g, std::span<const uint8_t> slice,
                     const QColor& colour);

// An ellipse centred on `mouse` whose radii are the screen lengths of `radius` image pixels along
// the image's columns and rows.
void drawBrushOutline(QPainter& p, const PaneGeometry& g, QPointF mouse, int radius, const QColor& colour);

// The mask over one pane as the state asks: the contour while `showContour`, in edit mode the
// stipple on acquired slices and the brush outline at `mouse` when it lies in the pane.
void drawPaneMask(QPainter& p, const VolumeState& state, const SeriesList& list, const PaneGeometry& g,
                  std::optional<QPointF> mouse, const QColor& accent);

// The mask state the main window's panes show; the application sets it once (none by default).
void setPaneMaskSource(const VolumeState* state);
const VolumeState* paneMaskSource();

// The slice the black-and-white view shows instead of image `image` of series `series`: only for
// the volume's acquired series while `showBinary` is on. False when the pane shows its image.
bool binaryMaskSlice(const SeriesList& list, int32_t series, int32_t image, std::vector<uint8_t>& out);

// drawPaneMask with the application's state and the pointer it keeps; nothing without a source.
void drawPaneMaskOverlay(QPainter& p, const SeriesList& list, const PaneGeometry& g, const QColor& accent);

} // namespace vel
