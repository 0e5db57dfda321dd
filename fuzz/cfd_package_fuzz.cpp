// Arbitrary bytes as a whole CFD package file: ZIP entries, manifest, VTK text and STL caps.
// Inputs starting with "#@ " are a bundle of entries ("#@ name" lines, each followed by the entry's
// bytes) packed into a valid archive first, so that mutations reach the text readers past the
// archive's check sums.

#include "load/zip_archive.h"
#include "volume/cfd_draw.h"
#include "volume/cfd_package.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Small enough that a deflate bomb inside the input costs milliseconds, not the run.
constexpr uint64_t kBudget = 8u << 20;

const std::string& packagePath() {
    static const std::string path = "/tmp/cfd_package_fuzz." + std::to_string(::getpid()) + ".zip";
    return path;
}

bool writeBundle(std::string_view in, const std::string& path) {
    const std::unique_ptr<vel::ZipWriter> zip = vel::ZipWriter::create(path);
    if (!zip) return false;
    size_t at = 0;
    while (at < in.size() && in.substr(at, 3) == "#@ ") {
        const size_t nameEnd = in.find('\n', at);
        if (nameEnd == std::string_view::npos) break;
        const std::string name(in.substr(at + 3, nameEnd - at - 3));
        const size_t next = in.find("\n#@ ", nameEnd + 1);
        const size_t end = next == std::string_view::npos ? in.size() : next;
        if (!zip->addBytes(name, std::string(in.substr(nameEnd + 1, end - nameEnd - 1)), 1)) return false;
        at = next == std::string_view::npos ? in.size() : next + 1;
    }
    return zip->close();
}

void check(bool ok) {
    if (!ok) std::abort();
}

void checkVertices(const std::vector<vel::CfdVertex>& vs, float bound) {
    for (const vel::CfdVertex& v : vs) {
        for (float c : v.position) check(std::isfinite(c) && std::fabs(c) <= bound);
        for (float c : v.colour) check(c >= 0 && c <= 1);
    }
}

void checkStreams(const vel::CfdStreams& s) {
    checkVertices(s.vertices, 1e30f);
    check(s.polylines.empty() || s.polylines[0] == -1);
    for (int32_t i : s.polylines) check(i >= -1 && i < int32_t(s.vertices.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.substr(0, 3) == "#@ ") {
        if (!writeBundle(in, packagePath())) return 0;
    } else {
        FILE* f = std::fopen(packagePath().c_str(), "wb");
        if (!f) return 0;
        const bool written = std::fwrite(data, 1, size, f) == size;
        std::fclose(f);
        if (!written) return 0;
    }
    vel::CfdPackage p;
    std::string error;
    if (!vel::loadCfdPackage(packagePath(), p, error, kBudget)) {
        check(!error.empty() && !p.loaded && p.slices.empty() && p.streamsLeft.vertices.empty());
        return 0;
    }
    // Slices and caps were fitted into the cube of side 0.9; every index names a vertex.
    check(p.loaded && !p.slices.empty() && p.slices.size() == p.sliceTke.size() && p.velocityMax > 0);
    for (size_t s = 0; s < p.slices.size(); ++s) {
        checkVertices(p.slices[s].vertices, 0.4501f);
        check(p.slices[s].indices.size() % 3 == 0);
        for (uint32_t i : p.slices[s].indices) check(i < p.slices[s].vertices.size());
        check(p.sliceTke[s].empty() || p.sliceTke[s].size() == p.slices[s].vertices.size());
    }
    for (const auto& cap : p.caps) {
        checkVertices(cap, 0.4501f);
        check(cap.size() % 2 == 0);
    }
    checkStreams(p.streamsLeft);
    checkStreams(p.streamsRight);
    const vel::CfdDrawData d = vel::buildCfdDrawData(p);
    for (uint32_t i : d.indices) check(i < d.speed.size());
    check(d.turbulence.empty() || d.turbulence.size() == d.speed.size());
    return 0;
}
