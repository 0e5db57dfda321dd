/*
 * Drives each measuring tool with mouse and key events sent straight to the main window's
 * viewport, then checks the record the viewer keeps. A table of scenarios pairs a tool number with
 * input steps and a test on the finished record. MeasureScript turns each step's point, a fraction
 * of the active pane's image, into image coordinates and then a screen point through the pane
 * geometry. The run resets the view and deletes all measurements first, so each scenario expects
 * exactly one record, and the eraser removes that record before the next scenario starts. The text
 * tool and the Esc and Delete keys are tried last.
 */
#include "app/selftest_measure.h"

#include "app/commands.h"
#include "app/main_window.h"
#include "view/measure_drawing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <vector>

namespace vel {

namespace {

// An `enter` step ignores its point: play still maps one, at 0,0 by default, but only sends
// Return.
enum class Act { press, drag, release, click, doubleClick, enter };

// One input step at a point given as a fraction of the image's width and height.
struct Step {
    Act act;
    // Fractions of the image's columns and rows, not of the widget, so .5, .5 is the image centre
    // whatever zoom or pan the pane has.
    double fx = 0, fy = 0;
};

// `tool` is passed to setTool and is also the record type the run expects to find.
struct ToolScenario {
    const char* name;
    int tool;
    std::vector<Step> steps;
    // What the finished record must show.
    bool (*result)(const MeasureRecord& rec);
};

// Fails on NaN and infinity as well as on zero and negative values.
bool positive(const MeasureRecord& rec) { return std::isfinite(rec.value) && rec.value > 0; }
// The angle scenario's first leg is horizontal and its second vertical, so the angle is 90 degrees
// whatever the image's aspect; the 2-degree margin covers points truncated to whole screen pixels.
bool rightAngle(const MeasureRecord& rec) { return std::abs(rec.value - 90) < 2; }
// The Cobb scenario's two lines are both horizontal but drawn in opposite directions, and the
// check expects 180 degrees within 2.
bool straightCobb(const MeasureRecord& rec) { return std::abs(rec.value - 180) < 2; }
// Only the first character is tested: any label with at least one character passes.
bool labelled(const MeasureRecord& rec) { return rec.label[0] != 0; }
// A single probe click should leave a record holding exactly one point.
bool onePoint(const MeasureRecord& rec) { return rec.count == 1; }

// Built once on the first call, as a function-local static, and shared by every later call.
// Drag-drawn tools use press, drag and release; point tools use clicks; the closed polygon ends
// with Enter, the open one with a double click.
const std::vector<ToolScenario>& scenarios() {
    using A = Act;
    static const std::vector<ToolScenario> list = {
        {"length",
         toolLength,
         {{A::press, .3, .3}, {A::drag, .45, .4}, {A::drag, .6, .5}, {A::release, .6, .5}},
         positive},
        {"angle", toolAngle, {{A::click, .3, .3}, {A::click, .5, .3}, {A::click, .5, .5}}, rightAngle},
        {"cobb",
         toolCobb,
         {{A::click, .2, .2}, {A::click, .6, .2}, {A::click, .6, .5}, {A::click, .2, .5}},
         straightCobb},
        {"ellipse", toolEllipse, {{A::press, .3, .3}, {A::drag, .5, .45}, {A::release, .5, .45}}, positive},
        {"rectangle", toolRect, {{A::press, .3, .3}, {A::drag, .5, .45}, {A::release, .5, .45}}, positive},
        {"arrow", toolArrow, {{A::press, .2, .6}, {A::drag, .4, .5}, {A::release, .4, .5}}, labelled},
        {"probe", toolProbe, {{A::click, .5, .5}}, onePoint},
        {"freehand",
         toolFreehand,
         {{A::press, .3, .6},
          {A::drag, .35, .62},
          {A::drag, .4, .6},
          {A::drag, .45, .65},
          {A::release, .45, .65}},
         positive},
        {"closed polygon",
         toolClosedPolygon,
         {{A::click, .3, .3}, {A::click, .6, .3}, {A::click, .6, .6}, {A::enter}},
         positive},
        {"open polygon",
         toolOpenPolygon,
         {{A::click, .3, .3}, {A::click, .6, .3}, {A::doubleClick, .6, .6}},
         positive},
        {"deviation", toolDeviation, {{A::click, .2, .5}, {A::click, .8, .5}, {A::click, .5, .7}}, positive},
        {"3D cursor", toolCursor3d, {{A::click, .5, .4}}, labelled},
    };
    return list;
}

class MeasureScript {
  public:
    explicit MeasureScript(MainWindow& w) : w_(w) {}

    // Recomputed on every call from the viewport's current size and active pane, so each step maps
    // its point with the geometry in force at that moment.
    PaneGeometry pane() const {
        const QWidget* vp = w_.viewport().widget();
        const Viewer& v = w_.viewer();
        return paneGeometry(v.view, v.series, vp->width(), vp->height(), v.view.activePane);
    }
    // The conversion to int truncates toward zero, so a point can land up to one screen pixel away
    // from the exact image position.
    QPoint screen(double ix, double iy) const {
        const PointF p = imageToScreen(pane(), ix, iy);
        return QPoint(int(p.x), int(p.y));
    }
    // Example: with 512 columns and 400 rows, fractions .3, .3 become image point 153.6, 120
    // before mapping to the screen.
    QPoint fraction(double fx, double fy) const {
        const PaneGeometry g = pane();
        return screen(fx * g.columns, fy * g.rows);
    }

    // The event's own button is Left for press, release and double-click and none for a move;
    // `held` is the set of buttons down after the event, so a release passes NoButton. sendEvent
    // delivers synchronously, so the viewer has handled each event before the next one.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QWidget* vp = w_.viewport().widget();
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // Only a KeyPress is sent, with no matching release.
    void key(QWidget* target, int qtKey) {
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void key(int qtKey) { key(w_.viewport().widget(), qtKey); }

    // Each step's point is mapped just before its event is sent.
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            const QPoint p = fraction(s.fx, s.fy);
            switch (s.act) {
            case Act::press:
                mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
                break;
            case Act::drag:
                mouse(QEvent::MouseMove, p, Qt::LeftButton);
                break;
            case Act::release:
                mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
                break;
            case Act::click:
                click(p);
                break;
            // Follows the order in which a real double click arrives: press, release,
            // double-click, release.
            case Act::doubleClick:
                click(p);
                mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
                mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
                break;
            case Act::enter:
                key(Qt::Key_Return);
                break;
            }
        }
    }

    // The eraser pressed on the record's first point.
    void erase(const MeasureRecord& rec) {
        // Leaves the eraser selected; the next scenario's setTool replaces it.
        w_.setTool(toolEraser);
        // Uses the copied record, because the live vector changes once the eraser has acted.
        click(screen(rec.x[0], rec.y[0]));
    }

    // The text tool: a press opens the edit box, Enter commits what was typed.
    bool typeText(const QString& text) {
        w_.setTool(toolText);
        click(fraction(.5, .3));
        // Searches the viewport widget's descendants; when the press opened no edit box, this is
        // null and the step reports failure.
        auto* box = w_.viewport().widget()->findChild<ViewportEditBox*>();
        if (!box) return false;
        box->setText(text);
        // Return is sent to the edit box itself, not to the viewport, so the box commits its text.
        key(box, Qt::Key_Return);
        return true;
    }

    // A reference into the viewer's live store: its size and contents change as events are
    // handled, so callers check the size before they index.
    const std::vector<MeasureRecord>& records() const { return w_.viewer().measures.records(); }

  private:
    MainWindow& w_;
};

} // namespace

void runMeasureSelfTest(MainWindow& window, const SelfTestCheck& record) {
    // Forwards to `record` so that detail can be left out and defaults to empty.
    auto check = [&](const std::string& name, bool ok, const std::string& detail = {}) {
        record(name, ok, detail);
    };
    MeasureScript script(window);
    // With no image in the active pane there is nothing to measure on, and the run returns without
    // recording any check.
    if (!script.pane().image) return;
    // A clean view and an empty list make "exactly one record" mean the record the scenario itself
    // just made.
    runCommand(window.dispatcher(), cmd::kResetAll);
    window.deleteAllMeasurements();
    for (const ToolScenario& s : scenarios()) {
        const std::string name = std::string("measure ") + s.name;
        window.setTool(s.tool);
        script.play(s.steps);
        const bool made = script.records().size() == 1 && script.records()[0].type == s.tool;
        check(name + ": made", made, std::to_string(script.records().size()) + " records");
        // Clears whatever the failed scenario left behind, so the next one again counts from zero.
        if (!made) {
            window.deleteAllMeasurements();
            continue;
        }
        // A copy, because erasing changes the vector and would leave a reference dangling.
        const MeasureRecord rec = script.records()[0];
        check(name + ": result", s.result(rec), "value " + std::to_string(rec.value));
        script.erase(rec);
        check(name + ": eraser tool removes it", script.records().empty());
    }

    const bool opened = script.typeText(QStringLiteral("VELDOR"));
    check("measure text: edit box", opened);
    check("measure text: made",
          script.records().size() == 1 && std::u16string(script.records()[0].label) == u"VELDOR");

    // A single angle click leaves a drawing pending; the first Esc cancels it and keeps the text
    // record, so one record is expected, and the second Esc removes that newest record.
    window.setTool(toolAngle);
    script.play({{Act::click, .3, .3}});
    script.key(Qt::Key_Escape);
    check("measure: Esc cancels the drawing",
          !window.viewer().measures.pending() && script.records().size() == 1);
    script.key(Qt::Key_Escape);
    check("measure: Esc removes the newest", script.records().empty());
    // Two probe clicks make two records, so Delete is shown to remove more than the newest one.
    window.setTool(toolProbe);
    script.play({{Act::click, .4, .4}, {Act::click, .6, .6}});
    script.key(Qt::Key_Delete);
    check("measure: Delete removes all", script.records().empty());
    // Leaves the browse tool selected for the scenarios that follow.
    window.setTool(toolBrowse);
}

} // namespace vel
