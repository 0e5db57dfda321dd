/*
 * Writes triangles as binary STL through an AtomicFile: an 80-byte header, a little-endian
 * triangle count, then 50 bytes per facet. Facets are gathered in a 1 MiB buffer that is written
 * out whenever it nears full. triangles is set only once the file is committed.
 */
#include "volume/stl_writer.h"

#include "dicom/atomic_file.h"

#include <cmath>
#include <cstring>

namespace vel {
namespace {

constexpr char kHeaderText[] = "VELDOR STL export";
constexpr size_t kBufferBytes = 1u << 20;
constexpr size_t kFlushAt = kBufferBytes - 64; // flushed once this full, so a facet always fits
constexpr float kTiny = 0.000001f;

void putF32(uint8_t*& p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) *p++ = uint8_t(u >> (8 * i));
}

void putFacet(uint8_t*& p, const StlVertex* v) {
    float n[3];
    // The facet normal is the sum of its three vertex normals, made unit length unless that sum is
    // shorter than kTiny.
    for (int a = 0; a < 3; ++a) n[a] = v[0].normal[a] + v[1].normal[a] + v[2].normal[a];
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len >= kTiny)
        for (float& c : n) c /= len;
    for (float c : n) putF32(p, c);
    for (int k = 0; k < 3; ++k)
        for (float c : v[k].position) putF32(p, c);
    *p++ = 0;
    *p++ = 0;
}

} // namespace

bool writeBinaryStl(const std::filesystem::path& path, const std::vector<StlVertex>& vertices,
                    uint32_t& triangles) {
    triangles = 0;
    // A count above UINT32_MAX cannot be stored in the four count bytes.
    if (vertices.size() / 3 > UINT32_MAX) return false;
    const uint32_t count = uint32_t(vertices.size() / 3);
    AtomicFile file(path);
    if (!file.isOpen()) return false;
    std::vector<uint8_t> buffer(kBufferBytes);
    uint8_t* p = buffer.data();
    std::memcpy(p, kHeaderText, sizeof kHeaderText - 1);
    // The zero-filled buffer pads the header text out to 80 bytes.
    p += 80;
    for (int i = 0; i < 4; ++i) *p++ = uint8_t(count >> (8 * i));
    for (uint32_t t = 0; t < count; ++t) {
        putFacet(p, &vertices[size_t(t) * 3]);
        if (size_t(p - buffer.data()) >= kFlushAt) {
            if (!file.write(std::span(buffer.data(), size_t(p - buffer.data())))) return false;
            p = buffer.data();
        }
    }
    if (!file.write(std::span(buffer.data(), size_t(p - buffer.data()))) || !file.commit()) return false;
    triangles = count;
    return true;
}

} // namespace vel
