/*
 * Finds the open rim of a binary STL cap mesh. The triangle corners are copied and checked. Each
 * triangle edge is keyed by the rounded positions of its two ends, in an order that ignores
 * direction. Edges used by exactly one triangle are emitted as segment pairs, in the order they
 * were first seen.
 */
#include "volume/cfd_caps.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace vel {

namespace {

constexpr size_t kHeader = 84;
constexpr size_t kFacet = 50;
constexpr size_t kFacetVertices = 12; // after the normal
constexpr double kMergeScale = 10000;
constexpr uint64_t kAxisMask = (1u << 20) - 1;

struct Edge {
    uint64_t a, b;
    bool operator==(const Edge&) const = default;
};

struct EdgeHash {
    size_t operator()(const Edge& e) const {
        return std::hash<uint64_t>()(e.a * 0x9E3779B97F4A7C15ull ^ e.b);
    }
};

struct EdgeUse {
    size_t order; // first appearance, so the outline comes out in mesh order
    int count;
    const float* from;
    const float* to;
};

// Points that round to the same 1/10000 share a key: 20 bits per axis in 60.
uint64_t positionKey(const float* p) {
    uint64_t key = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Example: x = 1.23456 rounds to 12346 and fills bits 0 to 19, while y and z take bits 20
        // to 39 and 40 to 59.
        const int64_t q = std::llround(double(p[axis]) * kMergeScale);
        key |= (uint64_t(q) & kAxisMask) << (20 * axis);
    }
    return key;
}

uint32_t readU32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

bool capOutline(std::string_view stl, std::vector<CfdVertex>& segments) {
    if (stl.size() < kHeader) return false;
    const uint64_t count = readU32(stl.data() + 80);
    // The layout is an 80-byte header, a 4-byte triangle count, then 50 bytes per facet. The count
    // is widened to 64 bits, so the size product cannot overflow.
    if (stl.size() != kHeader + kFacet * count) return false;
    std::vector<float> corners(size_t(count) * 9);
    for (uint64_t f = 0; f < count; ++f) {
        float* c = corners.data() + f * 9;
        std::memcpy(c, stl.data() + kHeader + f * kFacet + kFacetVertices, 9 * sizeof(float));
        for (int i = 0; i < 9; ++i)
            if (!std::isfinite(c[i]) || std::fabs(c[i]) > 1e12f) return false;
    }
    std::unordered_map<Edge, EdgeUse, EdgeHash> edges;
    for (uint64_t f = 0; f < count; ++f) {
        const float* c = corners.data() + f * 9;
        for (int i = 0; i < 3; ++i) {
            const float* p = c + 3 * i;
            const float* q = c + 3 * ((i + 1) % 3);
            uint64_t ka = positionKey(p), kb = positionKey(q);
            // Ordering the two ends by key makes neighbouring triangles, which walk a shared edge
            // in opposite directions, land on the same map entry.
            if (ka > kb) {
                std::swap(ka, kb);
                std::swap(p, q);
            }
            // edges.size() is evaluated before the insertion, so a new edge's order equals the
            // number of edges seen before it. A repeated edge keeps its first order and endpoints.
            auto [it, added] = edges.try_emplace(Edge{ka, kb}, EdgeUse{edges.size(), 0, p, q});
            ++it->second.count;
        }
    }
    // The orders run from 0 to size minus 1, each used once, so indexing by order restores
    // first-seen sequence. Slots of shared edges stay null and are skipped.
    std::vector<const EdgeUse*> boundary(edges.size(), nullptr);
    for (const auto& [edge, use] : edges)
        if (use.count == 1) boundary[use.order] = &use;
    for (const EdgeUse* use : boundary) {
        if (!use) continue;
        CfdVertex a{{use->from[0], use->from[1], use->from[2]}, {}};
        CfdVertex b{{use->to[0], use->to[1], use->to[2]}, {}};
        std::memcpy(a.colour, kCfdCapColour, sizeof a.colour);
        std::memcpy(b.colour, kCfdCapColour, sizeof b.colour);
        segments.push_back(a);
        segments.push_back(b);
    }
    return true;
}

} // namespace vel
