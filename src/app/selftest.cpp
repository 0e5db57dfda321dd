#include "app/selftest.h"

#include "app/main_window.h"
#include "app/selftest_dialogs.h"
#include "app/selftest_measure.h"
#include "app/selftest_shell.h"
#include "app/ui_ops.h"
#include "dicom/atomic_file.h"
#include "load/log.h"
#include "view/window_presets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <functional>
#include <string>

namespace vel {

namespace {

struct Step {
    std::string name;
    bool ok = false;
    std::string detail;
};

// Lets the window paint and its timers run for about `ms` milliseconds.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (uint8_t(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

class SelfTestRun {
  public:
    SelfTestRun(MainWindow& w, const UiOps& ops) : w_(w), ops_(ops) {}

    void check(const std::string& name, bool ok, const std::string& detail = {}) {
        steps_.push_back({name, ok, ok ? std::string() : detail});
        logf("selftest: %s %s", ok ? "OK" : "FAIL", name.c_str());
    }

    // True when the centre of a pane of the drawn viewport is not black.
    bool paneShowsImage(int pane) {
        settle(30);
        QImage img = w_.viewport().grabImage();
        QWidget* vp = w_.viewport().widget();
        Rect r = paneRect(w_.viewer().view.layout, vp->width(), vp->height(), pane);
        double dpr = img.width() / double(std::max(1, vp->width()));
        int count = 0;
        for (int dy = -20; dy <= 20; dy += 4)
            for (int dx = -20; dx <= 20; dx += 4) {
                QPoint p(int(((r.left + r.right) / 2 + dx) * dpr), int(((r.top + r.bottom) / 2 + dy) * dpr));
                if (img.rect().contains(p) && (img.pixel(p) & 0xFFFFFF) != 0) ++count;
            }
        return count > 0;
    }

    void load(const std::vector<std::filesystem::path>& paths) {
        w_.loadPaths(paths);
        settle(50);
        int s = ops_.activeSeries();
        check("load: series shown", ops_.seriesCount() > 0 && s >= 0, "no series in the active pane");
        check("load: anonymised display on", w_.viewer().switches.anonymised);
        check("load: image drawn", s >= 0 && paneShowsImage(0), "the active pane stays black");
    }

    void layouts() {
        for (int layout : {1, 2, 3, 0}) {
            w_.setLayout(layout);
            std::string name = "layout " + std::to_string(layout);
            check(name + ": pane count",
                  w_.viewer().view.paneSeries.size() == size_t(layoutPaneCount(layout)));
            check(name + ": active pane drawn", paneShowsImage(0), "pane 0 black");
        }
    }

    void navigation() {
        int n = ops_.frameCount(ops_.activeSeries());
        ops_.setFrame(0);
        ops_.stepFrame(1);
        check("navigation: next frame", ops_.currentFrame() == std::min(1, n - 1));
        ops_.stepFrame(-2);
        check("navigation: wraps backwards", ops_.currentFrame() == n - 1 || n < 2);
        ops_.setFrame(n + 100);
        check("navigation: absolute frame clamped", ops_.currentFrame() == n - 1);
        ops_.setFrame(n / 2);
        check("navigation: frame label", !ops_.frameLabel().empty());
        int series = ops_.activeSeries();
        ops_.stepSeries(1);
        ops_.stepSeries(-1);
        check("navigation: series step and back", ops_.activeSeries() == series);
        check("navigation: drawn after stepping", paneShowsImage(0));
    }

    void windows() {
        for (int i = 0; i < kPresetCount; ++i) {
            ops_.setWindow(kWindowPresets[i].center, kWindowPresets[i].width);
            check(std::string("window preset ") + kWindowPresets[i].nameKey, ops_.activePreset() == i);
        }
        ops_.setWindow(kAngioWindow.center, kAngioWindow.width);
        check("window: angio matches no preset", ops_.activePreset() == -1);
        ops_.autoWindow();
        check("window: full range", ops_.activePreset() == -1 && paneShowsImage(0));
        ops_.imageOp(0);
    }

    void displayOps() {
        const ViewState& vs = w_.viewer().view;
        for (int op : {1, 2, 3, 3, 4, 5}) ops_.imageOp(op);
        const PaneOps& o = vs.paneOps[size_t(vs.activePane)];
        check("display ops: invert, rotate, flip", o.invert && o.rotation == 1 && o.flipH && o.flipV);
        check("display ops: drawn transformed", paneShowsImage(0));
        ops_.setZoom(200);
        check("display ops: zoom 200%", vs.zoom == 2.0f);
        ops_.setZoom(-1);
        check("display ops: zoom in", vs.zoom == 2.5f);
        ops_.imageOp(6);
        check("display ops: reset all keeps inversion",
              o.rotation == 0 && !o.flipH && !o.flipV && o.invert && vs.zoom == 1);
        ops_.imageOp(1);
    }

    void cine() {
        ops_.setFrame(0);
        ops_.toggleCine();
        check("cine: running", ops_.cineRunning());
        settle(450);
        int moved = ops_.currentFrame();
        check("cine: frames advance", moved > 0, "frame stayed at 0");
        ops_.toggleCine();
        int stopped = ops_.currentFrame();
        settle(250);
        check("cine: stopped", !ops_.cineRunning() && ops_.currentFrame() == stopped);
    }

    void seriesDrag() {
        w_.setLayout(1);
        int series = ops_.activeSeries();
        QRect card = w_.panelCardRect(std::max(0, series));
        QRect vp = w_.viewportRect();
        QPoint target(vp.center().x(), vp.top() + vp.height() * 3 / 4);
        w_.panelPress(card.center());
        w_.panelMove(card.center() + QPoint(10, 0));
        check("series drag: feedback shown", w_.viewer().drag.active);
        w_.panelMove(target);
        settle(30);
        w_.panelRelease(target);
        const ViewState& vs = w_.viewer().view;
        check("series drag: dropped into pane 1",
              vs.paneSeries.size() > 1 && vs.paneSeries[1] == std::max(0, series));
        check("series drag: active pane unchanged", vs.activePane == 0);
        check("series drag: pane 1 drawn", paneShowsImage(1));
        w_.setLayout(0);
    }

    int write(const std::filesystem::path& folder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        int failed = 0;
        std::string log, json = "{\n  \"steps\": [\n";
        for (size_t i = 0; i < steps_.size(); ++i) {
            const Step& s = steps_[i];
            failed += !s.ok;
            log += (s.ok ? "OK   " : "FAIL ") + s.name + (s.detail.empty() ? "" : ": " + s.detail) + "\n";
            json += "    {\"name\": " + jsonText(s.name) + ", \"ok\": " + (s.ok ? "true" : "false") +
                    ", \"detail\": " + jsonText(s.detail) + "}" + (i + 1 < steps_.size() ? ",\n" : "\n");
        }
        json += "  ],\n  \"total\": " + std::to_string(steps_.size()) +
                ",\n  \"failed\": " + std::to_string(failed) + "\n}\n";
        bool written = writeFileAtomically(folder / "selftest.log", log) &&
                       writeFileAtomically(folder / "selftest.json", json);
        return written ? failed : failed + 1;
    }

  private:
    MainWindow& w_;
    const UiOps& ops_;
    std::vector<Step> steps_;
};

} // namespace

int runSelfTest(MainWindow& window, const UiOps& ops, const std::vector<std::filesystem::path>& paths,
                const std::filesystem::path& folder) {
    SelfTestRun run(window, ops);
    run.load(paths);
    if (ops.hasActiveSeries()) {
        run.layouts();
        run.navigation();
        run.windows();
        run.displayOps();
        run.cine();
        run.seriesDrag();
        runMeasureSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
            run.check(name, ok, detail);
        });
    }
    runShellSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
        run.check(name, ok, detail);
    });
    runDialogSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
        run.check(name, ok, detail);
    });
    int failed = run.write(folder);
    logf("selftest: %d ошибок", failed);
    return failed;
}

} // namespace vel
