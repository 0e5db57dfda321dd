#pragma once
// The buffers a loaded CFD package is drawn from, shared by the GL pass and the CPU renderer.

#include "volume/cfd_package.h"

#include <cstdint>
#include <vector>

namespace vel {

struct CfdDrawData {
    std::vector<CfdVertex> speed;      // all slice vertices, speed colours
    std::vector<CfdVertex> turbulence; // same positions and opacities, turbulence colours; empty without
    std::vector<uint32_t> indices;     // all slice triangles, offset per slice
    std::vector<CfdVertex> lines;      // line list: stream polylines as segments, then the cap segments
};

// Turbulence colours exist when some slice has "k" and its largest value is above 0; vertices of
// slices without "k" then get the lowest colour.
CfdDrawData buildCfdDrawData(const CfdPackage& package);

} // namespace vel
