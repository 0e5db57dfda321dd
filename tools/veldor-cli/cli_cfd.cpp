// veldor-cli cfd-info PACKAGE.zip: what a CFD package holds as the 3D window would load it, or the
// loader's error text.

#include "commands.h"
#include "json_writer.h"

#include "volume/cfd_package.h"

#include <cstdio>
#include <string>

namespace cli {

namespace {

std::string streamsJson(const vel::CfdStreams& s) {
    uint64_t polylines = 0;
    // Every negative entry in the list is counted as the end of one polyline.
    for (int32_t i : s.polylines) polylines += i < 0;
    JsonObject o;
    o.add("polylines", polylines).add("vertices", uint64_t(s.vertices.size()));
    return o.str();
}

std::string slicesJson(const vel::CfdPackage& p) {
    std::string out = "[";
    for (size_t i = 0; i < p.slices.size(); ++i) {
        JsonObject o;
        // Triangles are counted as index triples, e.g. 36 indices give 12.
        o.add("vertices", uint64_t(p.slices[i].vertices.size()))
            .add("triangles", uint64_t(p.slices[i].indices.size() / 3))
            .add("tke", !p.sliceTke[i].empty());
        out += (i ? "," : "") + o.str();
    }
    return out + "]";
}

} // namespace

int runCfdInfo(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: veldor-cli cfd-info PACKAGE.zip\n");
        return 2;
    }
    vel::CfdPackage p;
    std::string error;
    // On failure the loader's text is printed unchanged and nothing goes to stdout.
    if (!vel::loadCfdPackage(argv[0], p, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string caps = "[", ymm = "[";
    // Each cap holds two entries per segment, so a cap of 8 entries is reported as 4 segments.
    for (size_t c = 0; c < p.caps.size(); ++c) caps += (c ? "," : "") + std::to_string(p.caps[c].size() / 2);
    for (size_t i = 0; i < p.sliceYmm.size(); ++i) ymm += (i ? "," : "") + jsonNumber(p.sliceYmm[i]);
    JsonObject o;
    o.add("path", std::string(argv[0]));
    o.addRaw("slices", slicesJson(p));
    JsonObject streams;
    streams.addRaw("left", streamsJson(p.streamsLeft)).addRaw("right", streamsJson(p.streamsRight));
    o.addRaw("streams", streams.str());
    o.addRaw("capSegments", caps + "]");
    o.add("velocityMax", double(p.velocityMax)).add("tkeMax", double(p.tkeMax));
    o.addRaw("y_mm", ymm + "]");
    std::printf("%s\n", o.str().c_str());
    return 0;
}

} // namespace cli
