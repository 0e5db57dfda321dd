// The reformats after a load in the real main window: 300 synthetic CT slices of 512 x 512 written
// to a temporary folder and opened with loadPaths. Measures when the first image is painted, when
// the coronal and sagittal series are in the list (and painted on the series panel), and the longest
// the user-interface thread went without running a 1 ms timer in between (what the user would feel
// as a freeze). Prints each run and the median. Needs a display (run under xvfb-run).

#include "app/app_state.h"
#include "app/main_window.h"
#include "view/viewport.h"

#include "synthetic_slices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSlices = 300, kSize = 512, kRuns = 5;

// Records when a widget is painted.
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget* w, const QElapsedTimer& clock) : clock_(clock) { w->installEventFilter(this); }
    // The first paint at or after `ms` on the clock; -1 for none yet.
    qint64 firstFrom(qint64 ms) const {
        for (qint64 t : paints_)
            if (t >= ms) return t;
        return -1;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) paints_.push_back(clock_.elapsed());
        return QObject::eventFilter(o, e);
    }

  private:
    const QElapsedTimer& clock_;
    std::vector<qint64> paints_;
};

struct Run {
    double load = 0, firstImage = 0, reformats = 0, panel = 0, longestStall = 0;
};

Run measureOnce(const fs::path& dir, bool gl) {
    vel::AppState state;
    vel::MainWindow window(state, gl);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    QElapsedTimer clock;
    clock.start();
    window.loadPaths({dir});
    Run run;
    run.load = clock.elapsed() / 1000.0;
    const qint64 loaded = clock.elapsed();
    PaintWatch image(window.viewport().widget(), clock), panel(&window, clock);
    qint64 lastTick = loaded, stall = 0, listed = -1;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stall = std::max(stall, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    tick.start();
    while (clock.elapsed() - loaded < 10000) {
        if (listed < 0 && state.viewer.series.size() >= 3) listed = clock.elapsed();
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (listed >= 0 && panel.firstFrom(listed) >= 0 && image.firstFrom(loaded) >= 0) break;
    }
    stall = std::max(stall, clock.elapsed() - lastTick);
    const qint64 shown = image.firstFrom(loaded);
    run.firstImage = (shown - loaded) / 1000.0;
    run.reformats = listed < 0 ? -1 : (listed - shown) / 1000.0;
    run.panel = listed < 0 ? -1 : (panel.firstFrom(listed) - shown) / 1000.0;
    run.longestStall = stall / 1000.0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / "veldor-bench-reformat-load";
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!bench::writeCtCylinder(dir, kSlices, "1.2.826.0.1.3680043.8.498.98", "BENCH^REFORMAT")) {
        std::fprintf(stderr, "cannot write the slices into %s\n", dir.c_str());
        return 1;
    }
    std::string error;
    const bool gl = vel::probeOpenGl(error);
    std::printf(
        "%d slices of %dx%d, %s display path; seconds (reformats and panel counted from the first image)\n",
        kSlices, kSize, kSize, gl ? "GL" : "CPU");
    std::printf("%8s %12s %16s %14s %14s\n", "load", "first image", "reformats ready", "panel painted",
                "longest stall");
    std::vector<Run> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(measureOnce(dir, gl));
        const Run& r = runs.back();
        std::printf("%8.3f %12.3f %16.3f %14.3f %14.3f\n", r.load, r.firstImage, r.reformats, r.panel,
                    r.longestStall);
        std::fflush(stdout);
    }
    auto median = [&](double Run::*field) {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("median   %12.3f %16.3f %14.3f %14.3f\n", median(&Run::firstImage), median(&Run::reformats),
                median(&Run::panel), median(&Run::longestStall));
    fs::remove_all(dir);
    return 0;
}
