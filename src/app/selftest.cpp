/*
 * Drives the main window through scripted scenarios and collects every pass or failure in one
 * ordered list, which it then writes as a text log and a JSON report. SelfTestRun holds the window
 * and its viewer. Its helpers either change the view state directly or run commands, then refresh
 * the shell and record a check. runSelfTest loads the study first and runs the scenarios that need
 * a series only when one reached the active pane. The scenarios in other files report through
 * lambdas that forward to the same check, so their steps share one report and one failure count.
 */
#include "app/selftest.h"

#include "app/commands.h"
#include "app/features/pacs.h"
#include "app/main_window.h"
#include "app/selftest_analysis.h"
#include "app/selftest_dialogs.h"
#include "app/selftest_mask.h"
#include "app/selftest_measure.h"
#include "app/selftest_output.h"
#include "app/selftest_reformat.h"
#include "app/selftest_shell.h"
#include "app/selftest_vr.h"
#include "dicom/atomic_file.h"
#include "load/log.h"
#include "ui/window_presets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

namespace vel {

namespace {

// One recorded check; detail is kept only for failing steps, which lets write leave it off passing
// log lines.
struct Step {
    std::string name;
    bool ok = false;
    std::string detail;
};

// Quotes a string as a JSON literal: quote and backslash are escaped, newline becomes \n, and any
// other byte below 0x20 becomes a space. The uint8_t cast keeps UTF-8 bytes of 0x80 and above from
// reading as negative and being blanked.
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

// Keeps references to the live window and viewer, so each scenario sees the state the previous one
// left; steps_ only grows, in check order.
class SelfTestRun {
  public:
    explicit SelfTestRun(MainWindow& w) : w_(w), v_(w.viewer()) {}

    int activeSeries() const { return paneSeriesIndex(v_.view, v_.series, v_.view.activePane); }
    int frameCount() const {
        const int s = activeSeries();
        return s < 0 ? 0 : int(v_.series[size_t(s)].images.size());
    }
    // Clamped at 0, so a negative effectiveFrame reads as frame 0.
    int currentFrame() const { return std::max(0, effectiveFrame(v_.view, v_.series, v_.view.activePane)); }
    void run(int id) { runCommand(w_.dispatcher(), id); }
    // These wrappers change the view state without a command, so each refreshes the shell before
    // any later paneShowsImage check.
    void setFrame(int index) {
        vel::setFrame(v_.view, v_.series, index);
        w_.refreshShell();
    }
    void setWindow(float center, float width) {
        vel::setWindow(v_.view, center, width);
        w_.refreshShell();
    }
    void imageOp(ImageOp op) {
        vel::imageOp(v_.view, v_.series, op);
        w_.refreshShell();
    }

    void check(const std::string& name, bool ok, const std::string& detail = {}) {
        steps_.push_back({name, ok, ok ? std::string() : detail});
        logf("selftest: %s %s", ok ? "OK" : "FAIL", name.c_str());
    }

    bool paneShowsImage(int pane) { return vel::paneShowsImage(w_, pane); }

    // settleEvents(50) lets queued loading and drawing run before the checks read the viewer.
    void load(const std::vector<std::filesystem::path>& paths) {
        w_.loadPaths(paths);
        settleEvents(50);
        int s = activeSeries();
        check("load: series shown", !v_.series.empty() && s >= 0, "no series in the active pane");
        check("load: anonymised display on", w_.viewer().switches.anonymised);
        check("load: image drawn", s >= 0 && paneShowsImage(0), "the active pane stays black");
    }

    // Layout 0 comes last, so the scenarios that follow start from the first layout.
    void layouts() {
        for (int layout : {1, 2, 3, 0}) {
            run(cmd::kLayoutFirst + layout);
            std::string name = "layout " + std::to_string(layout);
            check(name + ": pane count",
                  w_.viewer().view.paneSeries.size() == size_t(layoutPaneCount(layout)));
            check(name + ": active pane drawn", paneShowsImage(0), "pane 0 black");
        }
    }

    // Traced for n = 5: next goes from 0 to 1, two steps back give 0 and then wrap to 4, and
    // setFrame(105) must clamp to 4. With one frame, next must stay at min(1, 0) = 0, and n < 2
    // waives the wrap check.
    void navigation() {
        int n = frameCount();
        setFrame(0);
        run(cmd::kNextImage);
        check("navigation: next frame", currentFrame() == std::min(1, n - 1));
        run(cmd::kPrevImage);
        run(cmd::kPrevImage);
        check("navigation: wraps backwards", currentFrame() == n - 1 || n < 2);
        setFrame(n + 100);
        check("navigation: absolute frame clamped", currentFrame() == n - 1);
        setFrame(n / 2);
        check("navigation: frame label", !vel::frameLabel(v_).empty());
        int series = activeSeries();
        run(cmd::kNextSeries);
        run(cmd::kPrevSeries);
        check("navigation: series step and back", activeSeries() == series);
        check("navigation: drawn after stepping", paneShowsImage(0));
    }

    // Each preset's own centre and width must be recognised as that preset's index. The angio
    // window and the full range must match none (-1). The final reset leaves a clean window for
    // the later scenarios.
    void windows() {
        for (int i = 0; i < kPresetCount; ++i) {
            setWindow(kWindowPresets[i].center, kWindowPresets[i].width);
            check(std::string("window preset ") + kWindowPresets[i].nameKey, v_.view.presetIndex == i);
        }
        setWindow(kAngioWindow.center, kAngioWindow.width);
        check("window: angio matches no preset", v_.view.presetIndex == -1);
        run(cmd::kFullDynamic);
        check("window: full range", v_.view.presetIndex == -1 && paneShowsImage(0));
        imageOp(ImageOp::reset);
    }

    void displayOps() {
        const ViewState& vs = w_.viewer().view;
        // One left and two right rotations must net rotation 1; invert and both flips are applied
        // once each.
        for (ImageOp op : {ImageOp::invert, ImageOp::rotateLeft, ImageOp::rotateRight, ImageOp::rotateRight,
                           ImageOp::flipH, ImageOp::flipV})
            imageOp(op);
        const PaneOps& o = vs.paneOps[size_t(vs.activePane)];
        check("display ops: invert, rotate, flip", o.invert && o.rotation == 1 && o.flipH && o.flipV);
        check("display ops: drawn transformed", paneShowsImage(0));
        // Zoom 200% must give 2.0 and one zoom-in step 2.5. resetAll must clear rotation, flips
        // and zoom but keep the inversion, which the last invert toggles off.
        run(cmd::kZoom200);
        check("display ops: zoom 200%", vs.zoom == 2.0f);
        run(cmd::kZoomIn);
        check("display ops: zoom in", vs.zoom == 2.5f);
        imageOp(ImageOp::resetAll);
        check("display ops: reset all keeps inversion",
              o.rotation == 0 && !o.flipH && !o.flipV && o.invert && vs.zoom == 1);
        imageOp(ImageOp::invert);
    }

    // Starts at frame 0 so any advance shows: after 450 ms the frame must be past 0, and once
    // stopped it must stay put through another 250 ms.
    void cine() {
        setFrame(0);
        w_.toggleCine();
        check("cine: running", v_.view.cineRunning);
        settleEvents(450);
        int moved = currentFrame();
        check("cine: frames advance", moved > 0, "frame stayed at 0");
        w_.toggleCine();
        int stopped = currentFrame();
        settleEvents(250);
        check("cine: stopped", !v_.view.cineRunning && currentFrame() == stopped);
    }

    // In layout 1, a 10-pixel move from the series card starts the drag. The release three
    // quarters down the viewport must then put the series into pane 1 while pane 0 stays active.
    void seriesDrag() {
        run(cmd::kLayoutFirst + 1);
        int series = activeSeries();
        QRect card = w_.panelCardRect(std::max(0, series));
        QRect vp = w_.viewportRect();
        QPoint target(vp.center().x(), vp.top() + vp.height() * 3 / 4);
        w_.panelPress(card.center());
        w_.panelMove(card.center() + QPoint(10, 0));
        check("series drag: feedback shown", w_.viewer().drag.active);
        w_.panelMove(target);
        settleEvents(30);
        w_.panelRelease(target);
        const ViewState& vs = w_.viewer().view;
        check("series drag: dropped into pane 1",
              vs.paneSeries.size() > 1 && vs.paneSeries[1] == std::max(0, series));
        check("series drag: active pane unchanged", vs.activePane == 0);
        check("series drag: pane 1 drawn", paneShowsImage(1));
        run(cmd::kLayoutFirst);
    }

    // Returns the failed-step count, plus one when either file could not be written. For example,
    // 12 steps with 2 failed and a failed JSON write give 3. Because of &&, the JSON is not
    // attempted when the log write fails.
    int write(const std::filesystem::path& folder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        int failed = 0;
        std::string log, json = "{\n  \"steps\": [\n";
        for (size_t i = 0; i < steps_.size(); ++i) {
            const Step& s = steps_[i];
            failed += !s.ok;
            log += (s.ok ? "OK   " : "FAIL ") + s.name + (s.detail.empty() ? "" : ": " + s.detail) + "\n";
            // A comma follows every entry except the last, which keeps the array valid JSON.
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
    Viewer& v_;
    std::vector<Step> steps_;
};

} // namespace

int runSelfTest(MainWindow& window, const std::vector<std::filesystem::path>& paths,
                const std::filesystem::path& folder) {
    SelfTestRun run(window);
    run.load(paths);
    // Every scenario inside this branch assumes the loaded study; without a series in the active
    // pane, only the shell, dialog and optional PACS scenarios run.
    if (run.activeSeries() >= 0) {
        run.layouts();
        run.navigation();
        run.windows();
        run.displayOps();
        run.cine();
        run.seriesDrag();
        // Each lambda forwards to run.check, so these scenarios' steps join the same list and
        // failure count.
        runMeasureSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
            run.check(name, ok, detail);
        });
        runOutputSelfTest(window, folder,
                          [&run](const std::string& name, bool ok, const std::string& detail) {
                              run.check(name, ok, detail);
                          });
        runReformatSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
            run.check(name, ok, detail);
        });
        runVrSelfTest(window, folder, [&run](const std::string& name, bool ok, const std::string& detail) {
            run.check(name, ok, detail);
        });
        runAnalysisSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
            run.check(name, ok, detail);
        });
        runMaskSelfTest(window, folder, [&run](const std::string& name, bool ok, const std::string& detail) {
            run.check(name, ok, detail);
        });
    }
    runShellSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
        run.check(name, ok, detail);
    });
    runDialogSelfTest(window, [&run](const std::string& name, bool ok, const std::string& detail) {
        run.check(name, ok, detail);
    });
    // A PACS to test against is named by the environment: the run needs a server it can reach.
    if (const char* server = std::getenv("VELDOR_SELFTEST_PACS"); server && *server)
        runPacsFeatureSelfTest(window, server, folder,
                               [&run](const std::string& name, bool ok, const std::string& detail) {
                                   run.check(name, ok, detail);
                               });
    int failed = run.write(folder);
    logf("selftest: %d ошибок", failed);
    return failed;
}

} // namespace vel
