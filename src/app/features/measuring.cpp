// Measuring: the current tool (toolbar buttons, measurement menu, tool menus, tool keys) and the
// keys that finish, cancel and delete measurements.

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "ui/command_rows.h"
#include "view/viewer.h"

namespace vel {

namespace {

// Tool-menu texts by tool number (the context menu and the tool buttons' menus).
constexpr const char* kToolKeys[] = {"tBrowse",  "tWL",   "tZoom",  "tPan",   "tLength",   "tAngle", "tCobb",
                                     "tEllipse", "tRect", "tArrow", "tProbe", "tFreehand", "tText",  "erase"};

// Links a measurement-menu command id to its text key and to the tool number it selects.
struct MenuTool {
    int id;
    const char* key;
    int tool;
};
// The measurement menu's commands and the tools they select.
constexpr MenuTool kMenuTools[] = {{cmd::kToolLength, "tLength", toolLength},
                                   {cmd::kToolEllipse, "tEllipse", toolEllipse},
                                   {cmd::kToolRect, "tRect", toolRect},
                                   {cmd::kToolPoly, "mPoly", toolClosedPolygon},
                                   {cmd::kToolOpenPoly, "mOpoly", toolOpenPolygon},
                                   {cmd::kToolAngle, "tAngle", toolAngle},
                                   {cmd::kToolCobb, "tCobb", toolCobb},
                                   {cmd::kToolDeviation, "mDev", toolDeviation},
                                   {cmd::kToolArrow, "tArrow", toolArrow},
                                   {cmd::kToolFreehand, "tFreehand", toolFreehand},
                                   {cmd::kToolCursor3d, "mCurs3d", toolCursor3d}};

// A checked row: the check mark reads the viewer's current tool each time it is shown, and
// choosing the row calls setTool.
CommandRow toolRow(int id, const char* key, int tool, FeatureWindow& w, const Viewer& v) {
    return checkedRow(
        id, key, [&v, tool] { return v.view.tool == tool; }, [&w, tool] { w.setTool(tool); });
}

void addToolRows(CommandTable& t, FeatureWindow& w, const Viewer& v) {
    // These toolbar buttons select a tool but carry no check mark; the measure button selects the
    // length tool.
    const std::pair<int, int> buttons[] = {{cmd::kWindow, toolWindowLevel},
                                           {cmd::kPan, toolPan},
                                           {cmd::kZoom, toolZoom},
                                           {cmd::kMeasure, toolLength}};
    for (const std::pair<int, int>& b : buttons) {
        const int tool = b.second;
        t.add(buttonRow(b.first, [&w, tool] { w.setTool(tool); }));
    }
    for (const MenuTool& m : kMenuTools) t.add(toolRow(m.id, m.key, m.tool, w, v));
    // Tool numbers 0 through toolText map to consecutive context-menu ids from ctx::kToolFirst and
    // to kToolKeys by the same index, so kToolKeys must follow the tool numbering. The eraser gets
    // its own context id below.
    for (int tool = 0; tool <= toolText; ++tool)
        t.add(toolRow(ctx::kToolFirst + tool, kToolKeys[tool], tool, w, v));
    t.add(toolRow(ctx::kEraser, kToolKeys[toolEraser], toolEraser, w, v));
}

void addMeasurementKeyRows(CommandTable& t, FeatureWindow& w, const AppState& s) {
    t.add(row(keycmd::kEraseAll, {}, [&w] { w.deleteAllMeasurements(); }));
    // Finishing a polygon is enabled only while one is being drawn.
    CommandRow finish = row(keycmd::kFinishPolygon, {}, [&w] { w.finishPolygon(); });
    finish.enabled = [&w] { return w.polygonInProgress(); };
    t.add(std::move(finish));
    // Escape leaves fullscreen first. Otherwise it cancels a measurement in progress, and if there
    // was none, it deletes the last finished one.
    t.add(row(keycmd::kEscape, {}, [&w, &s] {
        if (s.shell.fullscreen)
            w.toggleFullscreen();
        else if (!w.cancelMeasurement())
            w.deleteLastMeasurement();
    }));
    // Backspace removes one point of the polygon being drawn, or deletes the last measurement when
    // no polygon is in progress.
    t.add(row(keycmd::kBackspace, {}, [&w] {
        if (w.polygonInProgress())
            w.removeLastPolygonPoint();
        else
            w.deleteLastMeasurement();
    }));
}

} // namespace

// The rows capture the window and the viewer by reference, so both must outlive the command table.
void registerMeasuringFeature(FeatureContext& ctx) {
    addToolRows(ctx.commands, ctx.window, ctx.state.viewer);
    addMeasurementKeyRows(ctx.commands, ctx.window, ctx.state);
}

} // namespace vel
