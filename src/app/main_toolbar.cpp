/*
 * Builds the main toolbar's button list once and tells which tool button shows the current tool as
 * pressed. Each button's kind letters set its menu-only, arrow and tool flags; default buttons act
 * as separators between groups. toolbarButtonForTool returns identifiers that must stay equal to
 * the kToolbar constants and to the ids in the list.
 */
#include "app/main_toolbar.h"

#include "ui/toolbar_icons.h"
#include "view/measure_record.h"

namespace vel {
namespace {

// Each letter of kind sets one flag: M menu-only, A arrow, T tool. Order and repeats do not matter
// and other letters are ignored, so "MA" sets two flags and "" sets none.
ToolbarButton button(int id, const char* labelKey, const char* tooltipKey, const char* kind, int icon) {
    ToolbarButton b;
    b.id = id;
    b.labelKey = labelKey;
    b.tooltipKey = tooltipKey;
    b.icon = icon;
    for (const char* k = kind; *k; ++k) {
        b.menuOnly |= *k == 'M';
        b.arrow |= *k == 'A';
        b.tool |= *k == 'T';
    }
    return b;
}

// A default-constructed button, placed between groups.
const ToolbarButton kSeparator{};

} // namespace

const std::vector<ToolbarButton>& mainToolbarButtons() {
    // Built on the first call only, and thread-safe under C++11 static initialisation; the
    // returned reference stays valid for the rest of the program.
    static const std::vector<ToolbarButton> buttons = [] {
        std::vector<ToolbarButton> b = {
            button(41001, "tbMenu", "tbMenuTip", "MA", iconMenu),
            button(41002, "open", "tbOpenTip", "A", iconOpen),
            button(41030, "tbCd", "tbCdTip", "", iconDisc),
            button(41003, "tbLink", "tbLinkTip", "", iconLink),
            button(41004, "pacs", "tbPacsTip", "A", iconPacs),
            button(41005, "stlGo", "tbExportTip", "A", iconExport),
            button(41006, "tbPrint", "tbPrintTip", "A", iconPrint),
            kSeparator,
            button(41007, "layout", "tbLayoutTip", "A", iconLayout),
            button(41008, "tbSync", "tbSyncTip", "A", iconSync),
            button(41009, "annotLbl", "tbAnnotTip", "A", iconAnnotations),
            kSeparator,
            button(41010, "frameTitle", "tbFramesTip", "A", iconFrames),
            button(41011, "window", "tbWindowTip", "AT", iconWindow),
            button(41012, "tPan", "tbPanTip", "T", iconPan),
            button(41013, "tZoom", "tbZoomTip", "AT", iconZoom),
            button(41014, "tbMeasure", "tbMeasureTip", "AT", iconMeasure),
            kSeparator,
            button(41015, "tbRotate", "tbRotateTip", "A", iconRotate),
            button(41016, "cine", "tbCineTip", "", iconCine),
            button(41017, "mpr", "tbMprTip", "A", iconMpr),
            button(41040, "tbCrosshair", "tbCrossTip", "", iconCrosshair),
            button(41018, "vr", "tbVrTip", "", icon3d),
            button(41019, "tbFusion", "tbFusionTip", "", iconFusion),
            button(41020, "tbSubtract", "tbSubtractTip", "", iconSubtract),
            kSeparator,
            button(41021, "help", "tbHelpTip", "MA", iconHelp),
            button(41022, "tbScreen", "tbScreenTip", "", iconScreen),
        };
        // Only the last entry, the screen button, is right-aligned; a button appended after it
        // would take the flag instead.
        b.back().rightAligned = true;
        return b;
    }();
    return buttons;
}

// Window/level, zoom and pan each have their own button, and every measuring tool shares the
// measure button. Any other tool, toolProbe among them, gets 0 and leaves no tool button pressed.
int toolbarButtonForTool(int tool) {
    switch (tool) {
    case toolWindowLevel:
        return kToolbarWindow;
    case toolZoom:
        return kToolbarZoom;
    case toolPan:
        return kToolbarPan;
    case toolLength:
    case toolAngle:
    case toolCobb:
    case toolEllipse:
    case toolRect:
    case toolArrow:
    case toolFreehand:
    case toolClosedPolygon:
    case toolOpenPolygon:
    case toolDeviation:
    case toolCursor3d:
        return kToolbarMeasure;
    default:
        return 0;
    }
}

} // namespace vel
