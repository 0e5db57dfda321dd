/*
 * Flattens a CfdPackage for drawing. The slice vertices are merged into one array, with their
 * triangle indices rebased per slice. When turbulence data exists, a recoloured copy of those
 * vertices is added. The streamlines and cap outlines are merged into a single line list.
 */
#include "volume/cfd_draw.h"

namespace vel {

namespace {

bool hasTurbulence(const CfdPackage& p) {
    if (p.tkeMax <= 0) return false;
    for (const auto& tke : p.sliceTke)
        if (!tke.empty()) return true;
    return false;
}

void appendPolylines(const CfdStreams& s, std::vector<CfdVertex>& lines) {
    // A negative index separates polylines, and each pair of consecutive non-negative indices
    // becomes a segment. Example: 0 1 2 -1 3 4 gives the segments 0-1, 1-2 and 3-4.
    int32_t previous = -1;
    for (int32_t index : s.polylines) {
        if (index >= 0 && previous >= 0) {
            lines.push_back(s.vertices[size_t(previous)]);
            lines.push_back(s.vertices[size_t(index)]);
        }
        previous = index;
    }
}

} // namespace

CfdDrawData buildCfdDrawData(const CfdPackage& p) {
    CfdDrawData d;
    const bool turbulence = hasTurbulence(p);
    for (size_t s = 0; s < p.slices.size(); ++s) {
        const CfdSlice& slice = p.slices[s];
        // base is the vertex count before this slice is appended, so indices that start at 0
        // within the slice point into the merged array.
        const uint32_t base = uint32_t(d.speed.size());
        for (uint32_t i : slice.indices) d.indices.push_back(base + i);
        d.speed.insert(d.speed.end(), slice.vertices.begin(), slice.vertices.end());
        if (!turbulence) continue;
        const std::vector<float>& tke = p.sliceTke[s];
        for (size_t j = 0; j < slice.vertices.size(); ++j) {
            CfdVertex v = slice.vertices[j];
            // Uses the package-wide maximum. The turbulence array then matches speed vertex for
            // vertex, so both can be drawn with the same indices.
            const Rgb c = jetColour(tke.empty() ? 0 : tke[j] / p.tkeMax);
            v.colour[0] = c.r;
            v.colour[1] = c.g;
            v.colour[2] = c.b;
            d.turbulence.push_back(v);
        }
    }
    appendPolylines(p.streamsLeft, d.lines);
    appendPolylines(p.streamsRight, d.lines);
    for (const auto& cap : p.caps) d.lines.insert(d.lines.end(), cap.begin(), cap.end());
    return d;
}

} // namespace vel
