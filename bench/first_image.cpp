// Time to first image and peak memory of the viewer on 1,000 synthetic 512 x 512 CT slices, warm
// cache, beside `veldor-cli load` of the same folder. Each contender runs under /usr/bin/time -v:
//   veldor-cli load FOLDER          wall time and peak resident
//   veldor FOLDER                   when the first image is on screen (the viewer's own log line and
//                                   this program's clock from the start) and the processor time used
//                                   by then, the steadier figure on a shared machine
//   veldor --mpr --vr FOLDER        peak resident with the study, the MPR and the 3D window, once the
//                                   process has gone quiet
// The viewer is ended with SIGTERM once measured. Needs a display (run under xvfb-run).
// Usage: bench_first_image [FOLDER]: FOLDER is written when it holds no slices yet and kept.

#include "load_average.h"
#include "synthetic_slices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSlices = 1000, kSize = 512, kRuns = 3;
constexpr double kPixelBytes = double(kSlices) * kSize * kSize * 2;
constexpr const char* kFirstImageLine = "loadFiles: первый снимок на экране через ";

// Stored values with intercept -1024: soft tissue in a cylinder, a bone ring, air outside.
uint16_t ctValue(int x, int y, int z) {
    const float r = std::hypot(x - 256.0f, y - 256.0f);
    if (std::fabs(r - 120.0f - 10.0f * std::sin(z * 0.05f)) < 8) return 2024;
    return r < 200 ? uint16_t(1064 + ((x * 7 + y * 13 + z) & 15)) : 24;
}

bool writeSlices(const fs::path& dir) {
    vel::DicomSlice s;
    s.width = s.height = kSize;
    s.spacingX = s.spacingY = 0.7f;
    s.spacingZ = 0.5f;
    s.patientName = "BENCH^FIRST";
    s.windowWidth = 400;
    s.windowLevel = 1064;
    s.studyUid = "1.2.826.0.1.3680043.8.498.97.0";
    s.seriesUid = "1.2.826.0.1.3680043.8.498.97.1";
    s.frameOfReferenceUid = "1.2.826.0.1.3680043.8.498.97.2";
    return bench::writeSlices(dir, s, kSlices, "1.2.826.0.1.3680043.8.498.97",
                              [](std::vector<uint16_t>& pixels, int z) {
                                  for (int y = 0; y < kSize; ++y)
                                      for (int x = 0; x < kSize; ++x)
                                          pixels[size_t(y) * kSize + size_t(x)] = ctValue(x, y, z);
                              });
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "Maximum resident set size (kbytes): N" of a /usr/bin/time -v report, in bytes; -1 when missing.
double peakResident(const fs::path& report) {
    const std::string text = readFile(report);
    const std::string key = "Maximum resident set size (kbytes): ";
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size()) * 1024;
}

// Starts /usr/bin/time -v -o `report` with `args`; the pid of time.
pid_t launch(const fs::path& report, std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/time", "-v", "-o", report.string()});
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The process that /usr/bin/time started.
pid_t childOf(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = -1;
    in >> child;
    return child;
}

// User + system clock ticks of a process; -1 when it is gone.
long cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The log's text after `offset` once it holds `line`, polled every 5 ms; empty after `timeout` s.
std::string waitForLine(const fs::path& log, size_t offset, const std::string& line, double timeout) {
    const auto start = Clock::now();
    while (secondsSince(start) < timeout) {
        std::string text = readFile(log);
        if (text.size() > offset && text.find(line, offset) != std::string::npos) return text.substr(offset);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

// Waits until `pid` has used no processor for `quiet` seconds in a row (or `timeout` passed).
void waitQuiet(pid_t pid, double quiet, double timeout) {
    const auto start = Clock::now();
    long last = cpuTicks(pid);
    auto still = Clock::now();
    while (secondsSince(start) < timeout && secondsSince(still) < quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = cpuTicks(pid);
        if (now < 0) return;
        if (now != last) still = Clock::now();
        last = now;
    }
}

// The number after `key` in `text`; -1 when missing.
double numberAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size());
}

struct Viewer {
    double ownFigure = -1;  // the viewer's own log line, seconds from its start
    double firstImage = -1; // this program's clock from the launch to that line
    double cpu = -1;        // processor seconds the viewer had used by then (all its threads)
    double peak = -1;       // bytes
};

// One run of the viewer; with `windows`, --mpr --vr, measured once it is quiet.
Viewer runViewer(const fs::path& bin, const fs::path& dir, bool windows) {
    const fs::path log = bin / "veldor.log", report = fs::temp_directory_path() / "veldor-bench-time.txt";
    std::error_code ec;
    const size_t offset = fs::exists(log, ec) ? size_t(fs::file_size(log, ec)) : 0;
    std::vector<std::string> args{(bin / "veldor").string()};
    if (windows) args.insert(args.end(), {"--mpr", "--vr"});
    args.push_back(dir.string());
    const auto start = Clock::now();
    const pid_t time = launch(report, args);
    Viewer v;
    const std::string text = waitForLine(log, offset, kFirstImageLine, 120);
    v.firstImage = secondsSince(start);
    const pid_t viewer = childOf(time);
    v.cpu = double(cpuTicks(viewer)) / double(sysconf(_SC_CLK_TCK));
    v.ownFigure = numberAfter(text, kFirstImageLine);
    if (windows) waitQuiet(viewer, 2.0, 120);
    if (viewer > 0) kill(viewer, SIGTERM);
    int status = 0;
    waitpid(time, &status, 0);
    v.peak = peakResident(report);
    return v;
}

struct Cli {
    double wall = -1, peak = -1;
};

Cli runCli(const fs::path& bin, const fs::path& dir) {
    const fs::path report = fs::temp_directory_path() / "veldor-bench-time.txt";
    const auto start = Clock::now();
    const pid_t time = launch(report, {(bin / "veldor-cli").string(), "load", dir.string()});
    int status = 0;
    waitpid(time, &status, 0);
    return {secondsSince(start), peakResident(report)};
}

double mib(double bytes) { return bytes / (1 << 20); }

} // namespace

int main(int argc, char** argv) {
    const char* binEnv = std::getenv("VELDOR_BIN");
    const fs::path bin = fs::absolute(binEnv ? fs::path(binEnv) : fs::path("bin"));
    const bool keep = argc > 1;
    const fs::path dir = keep ? fs::path(argv[1]) : fs::temp_directory_path() / "veldor-bench-first-image";
    std::error_code ec;
    if (!keep) fs::remove_all(dir, ec);
    if (!fs::exists(dir / "slice_1000.dcm", ec)) {
        fs::create_directories(dir, ec);
        if (!writeSlices(dir)) {
            std::fprintf(stderr, "cannot write the slices into %s\n", dir.c_str());
            return 1;
        }
    }
    std::system(("cat '" + dir.string() + "'/*.dcm > /dev/null").c_str()); // warm the cache
    std::printf("%d slices of %dx%d 16-bit (%.0f MiB of pixels), warm cache, %d runs each\n", kSlices, kSize,
                kSize, mib(kPixelBytes), kRuns);
    std::printf("load average %.2f at the start\n", bench::loadAverage());
    for (int i = 0; i < kRuns; ++i) {
        const Cli c = runCli(bin, dir);
        std::printf("veldor-cli load            %6.2f s wall, peak %5.0f MiB (%.2f x the pixels)\n", c.wall,
                    mib(c.peak), c.peak / kPixelBytes);
        std::fflush(stdout);
    }
    for (int i = 0; i < kRuns; ++i) {
        const Viewer v = runViewer(bin, dir, false);
        std::printf(
            "veldor FOLDER              first image %5.2f s (own figure %5.2f s, %5.2f s of CPU), peak "
            "%5.0f MiB (%.2f x)\n",
            v.firstImage, v.ownFigure, v.cpu, mib(v.peak), v.peak / kPixelBytes);
        std::fflush(stdout);
    }
    for (int i = 0; i < kRuns; ++i) {
        const Viewer v = runViewer(bin, dir, true);
        std::printf("veldor --mpr --vr FOLDER   first image %5.2f s, peak %5.0f MiB (%.2f x the pixels)\n",
                    v.firstImage, mib(v.peak), v.peak / kPixelBytes);
        std::fflush(stdout);
    }
    std::printf("load average %.2f at the end\n", bench::loadAverage());
    if (!keep) fs::remove_all(dir, ec);
    return 0;
}
