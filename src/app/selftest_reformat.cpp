/*
 * Checks the coronal and sagittal reformats that a load builds in the background. ReformatSelfTest
 * first waits for the build and finds the volume series and both reformats; their indices are
 * shared with every later step, and if any is missing nothing else runs. It then presses keys 1 to
 * 3 from a multi-pane layout, opens the four-pane reformat grid with its embedded 3D view, tests
 * that the pointer's cross-reference line is really drawn, and closes the grid's 3D view again.
 * Pane checks move the active pane and frame, and they grab the painted viewport to do so.
 */
#include "app/selftest_reformat.h"

#include "app/commands.h"
#include "app/features/volume_windows.h"
#include "app/main_window.h"
#include "view/cross_reference.h"
#include "view/reformat_panes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>

namespace vel {

namespace {

// Upper bound on waiting for the background build; past it the reformats are looked up anyway and
// the check reports them missing.
constexpr int kReformatWaitMs = 10000;

class ReformatSelfTest {
  public:
    ReformatSelfTest(MainWindow& w, const SelfTestCheck& check) : w_(w), v_(w.viewer()), check_(check) {}

    void run() {
        if (!waitForReformats()) return;
        keys();
        grid();
        // Back to the acquired plane alone, as the load left it.
        key(Qt::Key_1);
    }

  private:
    // The volume series (the load's largest) and its reformats, once the background build is in.
    bool waitForReformats() {
        QElapsedTimer t;
        t.start();
        // Stops as soon as there is no build or it has finished; processing events for up to 10 ms
        // per pass lets the build's results be handled on the GUI thread.
        while (v_.reformatBuild && v_.reformatBuild->building() && t.elapsed() < kReformatWaitMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Indices into v_.series, or negative when not found.
        source_ = volumeSeries(v_.view, v_.series);
        coronal_ = findReformat(v_.series, source_, ReformatKind::coronal);
        sagittal_ = findReformat(v_.series, source_, ReformatKind::sagittal);
        const bool ok = source_ >= 0 && coronal_ >= 0 && sagittal_ >= 0;
        check_("reformats: coronal and sagittal series after the load", ok,
               source_ < 0 ? "no volume series" : "missing after " + std::to_string(t.elapsed()) + " ms");
        return ok;
    }

    void keys() {
        // Taken before any key press, so a second series added by pressing 3 again shows up as a
        // larger count.
        const size_t count = v_.series.size();
        struct Plane {
            int qtKey;
            const char* name;
            int32_t shown;
        };
        // Key 3 comes both first and last, so the last press must reuse the coronal series made by
        // the first.
        for (const Plane& p :
             {Plane{Qt::Key_3, "coronal", coronal_}, Plane{Qt::Key_2, "sagittal", sagittal_},
              Plane{Qt::Key_1, "acquired", source_}, Plane{Qt::Key_3, "coronal", coronal_}}) {
            // Starts each key from layout index 2, so finding layout 0 afterwards shows that the
            // key itself switched to a single pane.
            runCommand(w_.dispatcher(), cmd::kLayoutFirst + 2);
            key(p.qtKey);
            // Qt's digit key codes are consecutive, so Key_3 minus Key_0 gives 3 and the character
            // '3'.
            const std::string name = std::string("reformats: key ") + char('0' + p.qtKey - Qt::Key_0) +
                                     " shows the " + p.name + " plane";
            check_(name + " alone", v_.view.layout == 0 && v_.view.paneSeries[0] == p.shown,
                   "layout " + std::to_string(v_.view.layout) + ", series " +
                       std::to_string(v_.view.paneSeries[0]));
            check_(name + ": drawn", middleDrawn(0), "pane black");
        }
        check_("reformats: pressing 3 twice makes no second coronal series", v_.series.size() == count,
               std::to_string(v_.series.size()) + " series");
    }

    void grid() {
        runCommand(w_.dispatcher(), cmd::kMprGrid);
        QApplication::processEvents();
        // Acquired, coronal and sagittal in panes 1 to 3; the fourth pane holds no series (-1),
        // since the 3D view is placed over it.
        const std::vector<int32_t> panes{source_, coronal_, sagittal_, -1};
        check_("reformats: four-pane view (41920)",
               v_.view.layout == kReformatGridLayout && v_.view.paneSeries == panes, "panes not arranged");
        // Only the first three panes hold a series to draw.
        for (int pane = 0; pane < 3; ++pane)
            check_("reformats: four-pane view, pane " + std::to_string(pane + 1) + " drawn",
                   middleDrawn(pane), "pane black");
        // middleDrawn left pane 2 active; pane 0 is the one the later cross-reference step works
        // in.
        v_.view.activePane = 0;
        // A QPointer, so it reads as null once the embedded 3D window is destroyed.
        const QPointer<VrWindow>& vr = w_.featureState<VolumeWindows>()->embeddedVr;
        QWidget* vp = w_.viewport().widget();
        const Rect r = paneRect(kReformatGridLayout, vp->width(), vp->height(), kReformatGrid3dPane);
        check_("reformats: 3D view over pane 4",
               vr && vr->isVisible() && vr->geometry() == QRect(r.left, r.top, r.width(), r.height()),
               vr ? "not over pane 4" : "no 3D view");
        crossReference();
        // A second grid command takes the embedded 3D view away.
        runCommand(w_.dispatcher(), cmd::kMprGrid);
        check_("reformats: 41920 again removes the 3D view", !w_.featureState<VolumeWindows>()->embeddedVr,
               "still there");
    }

    // The pointer over the acquired pane marks the same point in the coronal and sagittal panes: the
    // coronal pane's horizontal line shows in the drawn frame.
    void crossReference() {
        // Cross-reference is switched on for this step only; X toggles it, and the same key at the
        // end puts it back.
        const bool wasOn = v_.switches.crossReference;
        if (!wasOn) key(Qt::Key_X);
        QWidget* vp = w_.viewport().widget();
        const PaneGeometry g = paneGeometry(v_.view, v_.series, vp->width(), vp->height(), 0);
        // Example: on a 512 by 512 image the pointer goes to image point 204.8, 307.2.
        const PointF at = imageToScreen(g, g.columns * 0.4, g.rows * 0.6);
        QMouseEvent move(QEvent::MouseMove, QPointF(at.x, at.y), vp->mapToGlobal(QPointF(at.x, at.y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        // The lines are recomputed from the viewer's state; the pixel comparison below checks that
        // the frame really shows them.
        const std::vector<CrossLines> lines =
            crossReferenceLines(v_.view, v_.series, vp->width(), vp->height(), v_.cursor3d);
        const CrossLines* coronal = nullptr;
        // If pane 1 had more than one horizontal line, the last one found is used.
        for (const CrossLines& l : lines)
            if (l.pane == 1 && l.horizontal) coronal = &l;
        check_("reformats: cross-reference lines follow the pointer", v_.cursor3d.valid && coronal,
               v_.cursor3d.valid ? "no line in the coronal pane" : "no 3D cursor");
        if (coronal) {
            // Letting the frame paint before each grab means the on and off images differ only by
            // the lines.
            settleEvents(30);
            const QImage on = w_.viewport().grabImage();
            key(Qt::Key_X);
            settleEvents(30);
            const QImage off = w_.viewport().grabImage();
            key(Qt::Key_X);
            // Grabbed-image pixels per widget pixel, e.g. 2 on a 200% display; the max keeps a
            // zero-width widget from dividing by zero.
            const double k = on.width() / double(std::max(1, vp->width()));
            int differing = 0;
            for (int x = coronal->rect.left; x < coronal->rect.right; ++x) {
                const QPoint p(int(x * k), int(coronal->y * k));
                if (on.rect().contains(p) && off.rect().contains(p) && on.pixel(p) != off.pixel(p))
                    ++differing;
            }
            // More than half of the points along the line's row must change when the lines are
            // switched off.
            check_("reformats: cross-reference line drawn", differing > coronal->rect.width() / 2,
                   std::to_string(differing) + " pixels differ");
        }
        if (!wasOn) key(Qt::Key_X);
    }

    // The pane's middle image (the first and last planes of a reformat may lie outside the body) is
    // drawn.
    bool middleDrawn(int pane) {
        // Side effect: the active pane and that pane's frame stay changed after the call.
        v_.view.activePane = pane;
        const int32_t s = paneSeriesIndex(v_.view, v_.series, pane);
        // Example: a series of 120 images is shown at frame 60.
        if (s >= 0) setFrame(v_.view, v_.series, int(v_.series[size_t(s)].images.size() / 2));
        w_.refreshShell();
        return paneShowsImage(w_, pane);
    }

    // Events are processed after the key, so its effects are applied before the caller checks
    // them.
    void key(int qtKey) {
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(w_.viewport().widget(), &e);
        QApplication::processEvents();
    }

    MainWindow& w_;
    Viewer& v_;
    const SelfTestCheck& check_;
    // Negative until waitForReformats finds the series.
    int32_t source_ = -1, coronal_ = -1, sagittal_ = -1;
};

} // namespace

void runReformatSelfTest(MainWindow& window, const SelfTestCheck& check) {
    // A temporary object: the reference to `check` it stores lives only as long as this call.
    ReformatSelfTest(window, check).run();
}

} // namespace vel
