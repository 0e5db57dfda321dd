// veldor-cli load on 1,000 synthetic 512x512 16-bit CT slices, warm cache, next to cat of the same files
// and pydicom reading them with their pixel data. Prints the machine's load average, one line per
// contender and the ratios.

#include "load_average.h"
#include "synthetic_slices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSlices = 1000;
constexpr int kSize = 512;
constexpr int kRuns = 5;

bool writeSlices(const fs::path& dir) {
    std::mt19937 random(7);
    vel::DicomSlice s;
    s.width = s.height = kSize;
    s.spacingX = s.spacingY = 0.5f;
    s.spacingZ = 1.0f;
    s.patientName = "BENCH^MARK";
    s.windowWidth = 400;
    s.windowLevel = 1040;
    s.studyUid = "1.2.826.0.1.3680043.8.498.99.0";
    s.seriesUid = "1.2.826.0.1.3680043.8.498.99.1";
    s.frameOfReferenceUid = "1.2.826.0.1.3680043.8.498.99.2";
    return bench::writeSlices(dir, s, kSlices, "1.2.826.0.1.3680043.8.498.99",
                              [&random](std::vector<uint16_t>& pixels, int) {
                                  for (auto& p : pixels) p = uint16_t(random() & 0xFFF);
                              });
}

struct Timing {
    double wallMs = -1; // best of kRuns
    double cpuMs = -1;  // user + system time of that best run's processes
};

double childCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Best wall time of kRuns runs of a shell command, with the CPU time of that run; negative when it failed.
Timing timeCommand(const std::string& command) {
    Timing best;
    for (int i = 0; i < kRuns; ++i) {
        const double cpu0 = childCpuMs();
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return {};
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (best.wallMs < 0 || ms < best.wallMs) best = {ms, childCpuMs() - cpu0};
    }
    return best;
}

} // namespace

int main() {
    const char* binEnv = std::getenv("VELDOR_BIN");
    const fs::path bin = binEnv ? fs::path(binEnv) : fs::path("bin");
    const fs::path dir = fs::temp_directory_path() / "veldor-bench-load";
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!writeSlices(dir)) {
        std::fprintf(stderr, "cannot write the slices into %s\n", dir.c_str());
        return 1;
    }
    const std::string d = "'" + dir.string() + "'";
    const std::string pydicom =
        "/usr/bin/python3 -c \"import sys, glob, pydicom\n"
        "for f in sorted(glob.glob(sys.argv[1] + '/*.dcm')): pydicom.dcmread(f).pixel_array\" " +
        d;
    std::system(("cat " + d + "/*.dcm > /dev/null").c_str()); // warm the cache
    const double loadBefore = bench::loadAverage();
    const Timing cat = timeCommand("cat " + d + "/*.dcm > /dev/null");
    const Timing load = timeCommand("'" + (bin / "veldor-cli").string() + "' load " + d + " > /dev/null");
    const Timing py = timeCommand(pydicom);
    std::printf("files            %d x %dx%d 16-bit (%.0f MiB), best of %d runs, warm cache\n", kSlices,
                kSize, kSize, kSlices * (kSize * kSize * 2.0) / (1 << 20), kRuns);
    std::printf("load average     %.2f before, %.2f after\n", loadBefore, bench::loadAverage());
    std::printf("cat              %8.1f ms wall %8.1f ms cpu\n", cat.wallMs, cat.cpuMs);
    std::printf("veldor-cli load  %8.1f ms wall %8.1f ms cpu  (%.2f x cat)\n", load.wallMs, load.cpuMs,
                load.wallMs / cat.wallMs);
    std::printf("pydicom          %8.1f ms wall %8.1f ms cpu  (veldor-cli %.1f x faster)\n", py.wallMs,
                py.cpuMs, py.wallMs / load.wallMs);
    fs::remove_all(dir);
    return cat.wallMs > 0 && load.wallMs > 0 && py.wallMs > 0 ? 0 : 1;
}
