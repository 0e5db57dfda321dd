#pragma once
// CFD result packages: a ZIP with a manifest, cross-section slices and streamlines as legacy VTK text
// and optional inlet/outlet caps as binary STL, read into coloured geometry normalised to a cube of
// side 0.9 around the origin for drawing over the volume.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class ZipArchive;

struct CfdVertex {
    float position[3];
    float colour[4]; // RGBA, 0..1
};
static_assert(sizeof(CfdVertex) == 28);

struct CfdSlice {
    std::vector<CfdVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
};

struct CfdStreams {
    std::vector<CfdVertex> vertices;
    std::vector<int32_t> polylines; // each polyline's indices preceded by the marker -1
};

struct CfdPackage {
    bool loaded = false;
    float velocityMax = 1;
    std::vector<CfdSlice> slices;
    std::vector<std::vector<float>> sliceTke; // per slice; empty for a slice without "k"
    float tkeMax = 0;
    CfdStreams streamsLeft, streamsRight;
    std::array<std::vector<CfdVertex>, 3> caps; // line lists: two vertices per segment
    std::vector<float> sliceYmm;
    std::filesystem::path path;
};

inline constexpr int kCfdMaxSlices = 12;
inline constexpr float kCfdSliceOpacity = 0.55f;
inline constexpr float kCfdStreamOpacity = 0.9f;
inline constexpr float kCfdCapColour[4] = {0.2f, 0.85f, 0.95f, 1.0f};
// Entries read from one package, all together; more is refused rather than held in memory.
inline constexpr uint64_t kCfdPackageBudget = 256ull << 20;

struct Rgb {
    float r, g, b;
};

// The blue-cyan-yellow-red scale of the colour legend, x in 0..1.
Rgb jetColour(float x);

enum class ZipRead { Ok, Missing, Damaged, TooLarge };

// One entry by its exact name. Entries neither stored nor deflated count as missing; the bytes read
// are taken from `budget`.
ZipRead readZipEntry(const ZipArchive& zip, const std::string& name, std::string& content, uint64_t& budget);

// Replaces `package` with the file's contents; on failure it stays empty and `error` says why.
// `budget` bounds the bytes taken from the archive's entries together.
bool loadCfdPackage(const std::filesystem::path& path, CfdPackage& package, std::string& error,
                    uint64_t budget = kCfdPackageBudget);

} // namespace vel
