// Soak: one process, one main window, a 300-slice CT study of 512 x 512 loaded 50 times in a row;
// after each load the MPR and 3D windows are opened through their commands, drawn and closed again.
// Prints the resident memory after each round and compares the end with where it stood after the
// first load (leaks and fragmentation show as growth). Needs a display (run under xvfb-run).
//   bench_soak [ROUNDS]

#include "app/app_state.h"
#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"

#include "synthetic_slices.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSlices = 300, kSize = 512, kRounds = 50;

// Resident memory in MiB (VmRSS).
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Resident MiB of the mapping that holds p (/proc/self/smaps); 0 for null. Large buffers of the
// volume state are mappings of their own.
double residentMiBOf(const void* p) {
    if (!p) return 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
            inside = at >= from && at < to;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::atof(line.c_str() + 4) / 1024.0;
        }
    }
    return -1;
}

// What of the MPR window's volume copy and of the mask, which the features' shared state keeps
// after the window closes, is in memory.
double volumeStateMiB(const vel::VolumeWindows& vw) {
    const vel::VolumeState& s = vw.volumeState();
    return residentMiBOf(s.volume.ownedVoxels.data()) + residentMiBOf(s.mask.bytes.data());
}

// Runs events until `done` holds; false after a minute without it.
template <class F> bool runUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Closes a window that deletes itself on close and runs events until it is gone.
template <class W> bool closeAndWait(QPointer<W>& window) {
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return runUntil([&] { return window.isNull(); });
}

// One round: the load, its background reformats, the MPR window and the 3D window each opened,
// drawn and closed; `afterLoad` gets the resident memory right after the load.
bool round(vel::MainWindow& window, const fs::path& dir, double& afterLoad) {
    vel::Viewer& v = window.viewer();
    window.loadPaths({dir});
    if (!runUntil([&] { return !(v.reformatBuild && v.reformatBuild->building()); })) return false;
    QApplication::processEvents();
    afterLoad = residentMiB();

    vel::VolumeWindows& vw = *window.featureState<vel::VolumeWindows>();
    vel::runCommand(window.dispatcher(), vel::cmd::kMprWindow);
    if (!vw.mpr) return false;
    QApplication::processEvents();
    vw.mpr->repaint();
    if (!closeAndWait(vw.mpr)) return false;

    vel::runCommand(window.dispatcher(), vel::cmd::kVr);
    if (!vw.vr || !runUntil([&] { return vw.vr && vw.vr->ready() && !vw.vr->building(); })) return false;
    vw.vr->repaint();
    return closeAndWait(vw.vr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRounds;
    const fs::path dir = fs::temp_directory_path() / ("veldor-bench-soak-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!bench::writeCtCylinder(dir, kSlices, "1.2.826.0.1.3680043.8.498.97", "BENCH^SOAK")) {
        std::fprintf(stderr, "cannot write the slices into %s\n", dir.c_str());
        return 1;
    }
    std::string error;
    const bool gl = vel::probeOpenGl(error);
    vel::AppState state;
    vel::MainWindow window(state, gl);
    window.show();
    std::printf("%d rounds of %d slices of %dx%d, %s display path; resident MiB at start %.0f\n", rounds,
                kSlices, kSize, kSize, gl ? "GL" : "CPU", residentMiB());
    std::printf("%6s %8s %12s %12s %12s\n", "round", "seconds", "after load", "after round", "volume kept");
    double first = 0, peak = 0;
    QElapsedTimer clock;
    for (int i = 1; i <= rounds; ++i) {
        clock.start();
        double afterLoad = 0;
        if (!round(window, dir, afterLoad)) {
            std::fprintf(stderr, "round %d did not finish\n", i);
            return 1;
        }
        if (i == 1) first = afterLoad;
        const double now = residentMiB();
        peak = std::max({peak, afterLoad, now});
        std::printf("%6d %8.1f %12.0f %12.0f %12.0f\n", i, clock.elapsed() / 1000.0, afterLoad, now,
                    volumeStateMiB(*window.featureState<vel::VolumeWindows>()));
        std::fflush(stdout);
    }
    const double end = residentMiB();
    std::printf("after the first load %.0f MiB, at the end %.0f MiB (%+.1f %%), highest %.0f MiB\n", first,
                end, 100.0 * (end - first) / first, peak);
    fs::remove_all(dir);
    return 0;
}
