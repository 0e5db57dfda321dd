#pragma once
// Builds the editing volume from a series and keeps the mask bound to it.

#include "dicom/series.h"
#include "volume/mask.h"
#include "volume/slice_geometry.h"
#include "volume/volume.h"

#include <string>

namespace vel {

// Text keys of the messages of a series that does not build.
inline constexpr const char* kMsgNoGeometry = "mprNoGeometry";
inline constexpr const char* kMsgShortPixels = "mprShortPixels";

// Replaces the volume with the series' slices in spatial order, resets the MPR view to the
// centre and the given window, and binds the mask. On failure returns false with the message
// for the "VELDOR MPR" warning; the caller decides whether to show it. The volume reads the
// series' pixels in place where it can (volume.h): the series must outlive it, or the volume is
// released or made to own its values before the series' pixels go.
bool buildVolume(Volume& volume, Mask& mask, MprView& view, const Series& series, float windowCenter,
                 float windowWidth, std::string& message);
bool buildVolume(Volume&, Mask&, MprView&, const Series&&, float, float, std::string&) = delete;

// True when the volume already holds this series' voxels; else builds it (message dropped).
bool ensureVolumeForSeries(Volume& volume, Mask& mask, MprView& view, const Series& series,
                           float windowCenter, float windowWidth);
bool ensureVolumeForSeries(Volume&, Mask&, MprView&, const Series&&, float, float) = delete;

} // namespace vel
