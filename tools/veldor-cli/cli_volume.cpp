// veldor-cli stl --threshold HU PATH... OUT.stl: loads the paths, takes the series the viewer would
// show (the one with the most images) and writes its isosurface at the threshold as binary STL.
// veldor-cli nifti-info FILE: the dimensions, datatype, spacing and voxel counts of a mask file.

#include "commands.h"
#include "json_writer.h"

#include "dicom/series_assembly.h"
#include "load/load_files.h"
#include "volume/marching_cubes.h"
#include "volume/nifti.h"
#include "volume/stl_grid.h"
#include "volume/stl_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace cli {

namespace {

constexpr const char* kStlUsage = "usage: veldor-cli stl --threshold HU PATH... OUT.stl\n";

// Accepts only text that std::from_chars reads completely as a finite float. "300" or "-500.5"
// pass, while "300HU", a leading '+' or space, "nan" and "inf" fail.
bool parseNumber(const char* text, float& out) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Formats three floats as a JSON array through jsonNumber, so a non-finite component appears as
// null.
std::string floatArray(const float (&v)[3]) {
    return "[" + jsonNumber(v[0]) + "," + jsonNumber(v[1]) + "," + jsonNumber(v[2]) + "]";
}

} // namespace

// The command line must begin with exactly --threshold and its value, then hold at least one path,
// with the output file last; hence the minimum of four arguments.
int runStl(int argc, char** argv) {
    float threshold = 0;
    if (argc < 4 || std::strcmp(argv[0], "--threshold") != 0 || !parseNumber(argv[1], threshold)) {
        std::fprintf(stderr, "%s", kStlUsage);
        return 2;
    }
    const std::vector<std::filesystem::path> paths(argv + 2, argv + argc - 1);
    const std::filesystem::path out = argv[argc - 1];
    const vel::SeriesList series = cli::loadQuietly(paths);
    const int32_t chosen = vel::largestSeries(series);
    if (chosen < 0) {
        std::fprintf(stderr, "no DICOM images found\n");
        return 1;
    }
    const auto grid = vel::buildStlGrid(series[size_t(chosen)]);
    if (!grid) {
        std::fprintf(stderr, "Не удалось построить объём: нужна монохромная 16-битная серия.\n");
        return 1;
    }
    std::vector<vel::StlVertex> vertices;
    // A zero result is treated as an empty isosurface and ends with exit code 1.
    if (vel::extractIsosurface(*grid, threshold, vertices) == 0) {
        std::fprintf(stderr, "Изоповерхность пуста — измените порог HU.\n");
        return 1;
    }
    uint32_t triangles = 0;
    // triangles receives the count written, which is used below for the byte total.
    if (!vel::writeBinaryStl(out, vertices, triangles)) {
        std::fprintf(stderr, "STL not written: %s\n", out.string().c_str());
        return 1;
    }
    const float spacing[3] = {grid->sx, grid->sy, grid->sz};
    JsonObject o;
    o.add("series", series[size_t(chosen)].name)
        .add("images", uint64_t(series[size_t(chosen)].images.size()));
    o.addRaw("grid", "[" + std::to_string(grid->sizeX) + "," + std::to_string(grid->sizeY) + "," +
                         std::to_string(grid->sizeZ) + "]");
    o.addRaw("spacing", floatArray(spacing));
    o.add("threshold", double(threshold)).add("triangles", triangles);
    // The file size is computed from the STL header and per-triangle sizes in 64 bits, not read
    // back from disk.
    o.add("bytes", uint64_t(vel::kStlHeaderBytes + vel::kStlTriangleBytes * uint64_t(triangles)));
    o.add("path", out.string());
    std::printf("%s\n", o.str().c_str());
    return 0;
}

int runNiftiInfo(int argc, char** argv) {
    // Takes exactly one argument, the file to read.
    if (argc != 1) {
        std::fprintf(stderr, "usage: veldor-cli nifti-info FILE\n");
        return 2;
    }
    vel::NiftiHeader header;
    std::vector<uint8_t> data;
    std::string error;
    if (!vel::readNifti(argv[0], header, data, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    uint64_t inside = 0;
    // inside counts the nonzero bytes of the voxel data, while voxels below is the byte count of
    // that data.
    for (uint8_t b : data) inside += b != 0;
    const float spacing[3] = {header.spacingX, header.spacingY, header.spacingZ};
    JsonObject o;
    o.add("path", std::string(argv[0]));
    o.addRaw("dims", "[" + std::to_string(header.sizeX) + "," + std::to_string(header.sizeY) + "," +
                         std::to_string(header.sizeZ) + "]");
    // datatype is written as the fixed value 2, not read from the header.
    o.add("datatype", 2).addRaw("spacing", floatArray(spacing));
    o.add("voxels", uint64_t(data.size())).add("inside", inside);
    std::printf("%s\n", o.str().c_str());
    return 0;
}

} // namespace cli
