#include "app/key_handling.h"

#include "app/commands.h"
#include "app/key_bindings.h"
#include "app/virtual_keys.h"

namespace vel {

namespace {

// The rebindable tool commands and the tools they select, in table order.
constexpr std::pair<const char*, int> kToolKeys[] = {
    {"tool:windowlevel", 1}, {"tool:zoom", 2},  {"tool:pan", 3},  {"tool:length", 4}, {"tool:ellipse", 7},
    {"tool:rect", 8},        {"tool:angle", 5}, {"tool:cobb", 6}, {"tool:probe", 10}, {"tool:freehand", 11}};

bool matches(const KeyPress& k, const char* command) { return keyMatches(command, k.key, k.ctrl); }
bool alone(const KeyPress& k) { return !k.ctrl && !k.alt && !k.shift; }

void run(CommandHost& h, int id) { runCommand(h, id); }

// Steps 1–4: navigation, cine, help, full screen and the eraser.
bool navigationKeys(CommandHost& h, const KeyPress& k) {
    if (matches(k, "frame:next") || k.key == vk::kNext)
        h.stepFrame(1);
    else if (matches(k, "frame:prev") || k.key == vk::kPrior)
        h.stepFrame(-1);
    else if (matches(k, "series:next"))
        h.stepSeries(1);
    else if (matches(k, "series:prev"))
        h.stepSeries(-1);
    else if (matches(k, "cine") && h.seriesCount() > 0)
        h.toggleCine();
    else if (matches(k, "help"))
        h.showHelp();
    else if (matches(k, "op:fullscreen"))
        h.toggleFullscreen();
    else if (matches(k, "eraser"))
        h.deleteAllMeasurements();
    else
        return false;
    h.refresh();
    return true;
}

// Steps 5 and 6: Enter finishes a polygon; Esc leaves full screen, else cancels, else deletes.
bool polygonAndEscape(CommandHost& h, const KeyPress& k) {
    if (k.key == vk::kReturn && h.polygonInProgress()) {
        h.finishPolygon();
    } else if (k.key == vk::kEscape) {
        if (h.viewFlag(ViewFlag::fullscreen))
            h.toggleFullscreen();
        else if (!h.cancelMeasurement())
            h.deleteLastMeasurement();
    } else {
        return false;
    }
    h.refresh();
    return true;
}

void toggleFlag(CommandHost& h, ViewFlag f) {
    h.setViewFlag(f, !h.viewFlag(f));
    h.refresh();
}

// Step 7: the rebindable toggles and dialogs.
bool toggleKeys(CommandHost& h, const KeyPress& k) {
    if (matches(k, "toggle:overlay"))
        toggleFlag(h, ViewFlag::cornerTexts);
    else if (matches(k, "toggle:anon"))
        toggleFlag(h, ViewFlag::anonymised);
    else if (matches(k, "open"))
        h.openFiles();
    else if (matches(k, "toggle:meas"))
        toggleFlag(h, ViewFlag::measurementsHidden);
    else if (matches(k, "export:png"))
        h.exportImage(0, false);
    else if (matches(k, "op:fit"))
        run(h, cmd::kZoomFit);
    else
        return false;
    return true;
}

void toggleMaskEditing(CommandHost& h) {
    if (!h.maskExists()) {
        setStatusText(h, kNoMaskStatus);
    } else {
        const bool on = !h.maskMenuState().editMode;
        h.setMaskEditing(on);
        setStatusText(h, on ? kMaskEditOnStatus : kMaskEditOffStatus);
    }
    h.refresh();
}

// Step 8 with none of Ctrl, Alt and Shift held.
bool fixedKeysAlone(CommandHost& h, int key) {
    switch (key) {
    case vk::kF12:
        run(h, cmd::kShowAnnotations);
        return true;
    case vk::kF11:
        run(h, cmd::kNegative);
        return true;
    case vk::kBack:
        if (h.polygonInProgress())
            h.removeLastPolygonPoint();
        else
            h.deleteLastMeasurement();
        h.refresh();
        return true;
    case 'X':
        run(h, cmd::kCrossRef);
        return true;
    case vk::kF5:
        run(h, cmd::kSyncSeries);
        return true;
    case '1':
        run(h, cmd::kAcquired);
        return true;
    case '2':
        run(h, cmd::kSagittal);
        return true;
    case '3':
        run(h, cmd::kCoronal);
        return true;
    case '4':
        run(h, cmd::kMprThreePlanes);
        return true;
    case 'B':
        toggleMaskEditing(h);
        return true;
    case 'D':
        run(h, cmd::kToolDeviation);
        return true;
    case 'G':
        run(h, cmd::kToolPoly);
        return true;
    case 'O':
        run(h, cmd::kToolOpenPoly);
        return true;
    case 'Q':
        run(h, cmd::kToolCursor3d);
        return true;
    default:
        return false;
    }
}

// Step 8 with modifiers.
bool fixedKeysWithModifiers(CommandHost& h, const KeyPress& k) {
    int id = 0;
    if (k.ctrl && k.alt && !k.shift && k.key == vk::kF3)
        id = cmd::kToolbar;
    else if (k.ctrl && k.alt && !k.shift && k.key == vk::kF2)
        id = cmd::kSeriesPanel;
    else if (k.shift && k.alt && k.key == vk::kReturn)
        id = cmd::kDistractionFree;
    else if (k.shift && !k.ctrl && !k.alt && k.key == 'C')
        id = cmd::kCopyAll;
    else if (k.ctrl && !k.alt && !k.shift && k.key == 'N')
        id = cmd::kNewWindow;
    else if (k.ctrl && k.shift && !k.alt && k.key == 'N')
        id = cmd::kDuplicateWindow;
    else if (k.ctrl && !k.alt && !k.shift && k.key == vk::kF11)
        id = cmd::kCustomWindow;
    if (id == 0) return false;
    run(h, id);
    return true;
}

// Step 9: the first rebindable tool key that matches.
bool toolKeys(CommandHost& h, const KeyPress& k) {
    for (const auto& [command, tool] : kToolKeys) {
        if (!matches(k, command)) continue;
        h.setTool(tool);
        h.refresh();
        return true;
    }
    return false;
}

} // namespace

bool handleKeyDown(CommandHost& host, const KeyPress& press) {
    if (navigationKeys(host, press) || polygonAndEscape(host, press) || toggleKeys(host, press)) return true;
    if (alone(press) && fixedKeysAlone(host, press.key)) return true;
    return fixedKeysWithModifiers(host, press) || toolKeys(host, press);
}

} // namespace vel
