/*
 * Turns a key press into a command id by building an ordered list of condition and command steps
 * for that press and taking the first step whose condition holds and whose command row may run.
 * Rebindable commands are tested through keyMatches, so user bindings from keys.ini apply; fixed
 * keys compare the virtual-key code and modifier flags directly. commandForKey only chooses, while
 * handleKeyDown also runs the chosen command through the dispatcher.
 */
#include "app/key_handling.h"

#include "app/key_bindings.h"
#include "app/virtual_keys.h"
#include "view/measure_record.h"

#include <vector>

namespace vel {

namespace {

// The rebindable tool commands and the tools they select, in table order.
constexpr std::pair<const char*, MeasureTool> kToolKeys[] = {{"tool:windowlevel", toolWindowLevel},
                                                             {"tool:zoom", toolZoom},
                                                             {"tool:pan", toolPan},
                                                             {"tool:length", toolLength},
                                                             {"tool:ellipse", toolEllipse},
                                                             {"tool:rect", toolRect},
                                                             {"tool:angle", toolAngle},
                                                             {"tool:cobb", toolCobb},
                                                             {"tool:probe", toolProbe},
                                                             {"tool:freehand", toolFreehand}};

// Fixed keys with none of Ctrl, Alt and Shift held.
constexpr std::pair<int, int> kKeysAlone[] = {{vk::kF12, cmd::kShowAnnotations},
                                              {vk::kF11, cmd::kNegative},
                                              {vk::kBack, keycmd::kBackspace},
                                              {'X', cmd::kCrossRef},
                                              {vk::kF5, cmd::kSyncSeries},
                                              {'1', cmd::kAcquired},
                                              {'2', cmd::kSagittal},
                                              {'3', cmd::kCoronal},
                                              {'4', cmd::kMprThreePlanes},
                                              {'B', keycmd::kMaskEditing},
                                              {'D', cmd::kToolDeviation},
                                              {'G', cmd::kToolPoly},
                                              {'O', cmd::kToolOpenPoly},
                                              {'Q', cmd::kToolCursor3d}};

// Alt and Shift are not passed on, so a binding of Z also fires for Shift+Z or Alt+Z.
bool matches(const KeyPress& k, const char* command) { return keyMatches(command, k.key, k.ctrl); }
// Keeps the fixed single keys from firing under any modifier; for example Ctrl+X does not reach
// the cross-reference step.
bool alone(const KeyPress& k) { return !k.ctrl && !k.alt && !k.shift; }

// Holds references to the table and the press, so it must not outlive them; commandForKey only
// uses it as a temporary.
class KeySteps {
  public:
    KeySteps(const CommandTable& t, const KeyPress& k) : t_(t), k_(k) {}

    // The first step whose condition holds and whose command may run.
    int command() const {
        // First match wins, so an earlier step shadows a later one: if the user binds X to
        // frame:next, X steps the frame and never reaches the fixed cross-reference step.
        for (const auto& [when, id] : steps())
            if (when && runnable(id)) return id;
        return 0;
    }

  private:
    // A command missing from the table blocks its step. A row that reports itself not available
    // runs without checking isEnabled; only available rows must also be enabled.
    bool runnable(int id) const {
        const CommandRow* row = t_.find(id);
        return row && (!row->available() || row->isEnabled());
    }

    // Built anew for every press, and every condition is evaluated up front, so each keyMatches
    // lookup runs even when the first step wins.
    std::vector<std::pair<bool, int>> steps() const {
        const KeyPress& k = k_;
        std::vector<std::pair<bool, int>> s = {
            {matches(k, "frame:next") || k.key == vk::kNext, cmd::kNextImage},
            {matches(k, "frame:prev") || k.key == vk::kPrior, cmd::kPrevImage},
            {matches(k, "series:next"), cmd::kNextSeries},
            {matches(k, "series:prev"), cmd::kPrevSeries},
            {matches(k, "cine"), keycmd::kCine},
            {matches(k, "help"), cmd::kHelpWindow},
            {matches(k, "op:fullscreen"), keycmd::kFullscreen},
            {matches(k, "eraser"), keycmd::kEraseAll},
            {k.key == vk::kReturn, keycmd::kFinishPolygon},
            {k.key == vk::kEscape, keycmd::kEscape},
            {matches(k, "toggle:overlay"), cmd::kHideOverlay},
            {matches(k, "toggle:anon"), cmd::kHidePatient},
            {matches(k, "open"), cmd::kOpenFiles},
            {matches(k, "toggle:meas"), cmd::kHideMeasurements},
            {matches(k, "export:png"), keycmd::kExportPng},
            {matches(k, "op:fit"), cmd::kZoomFit}};
        // The fixed keys come after the rebindable toggles and before the Ctrl and Alt
        // combinations; each needs no modifier held.
        for (const auto& [key, id] : kKeysAlone) s.emplace_back(alone(k) && k.key == key, id);
        s.emplace_back(k.ctrl && k.alt && !k.shift && k.key == vk::kF3, cmd::kToolbar);
        s.emplace_back(k.ctrl && k.alt && !k.shift && k.key == vk::kF2, cmd::kSeriesPanel);
        // Ctrl is not tested here. The Enter step near the top matches Enter under any modifiers,
        // so Shift+Alt+Enter reaches this step only when the finish-polygon command cannot run.
        s.emplace_back(k.shift && k.alt && k.key == vk::kReturn, cmd::kDistractionFree);
        s.emplace_back(k.shift && !k.ctrl && !k.alt && k.key == 'C', cmd::kCopyAll);
        // Shift tells Ctrl+N (new window) from Ctrl+Shift+N (duplicate window).
        s.emplace_back(k.ctrl && !k.alt && !k.shift && k.key == 'N', cmd::kNewWindow);
        s.emplace_back(k.ctrl && k.shift && !k.alt && k.key == 'N', cmd::kDuplicateWindow);
        // Plain F11 is already taken by the negative toggle among the fixed keys; Ctrl+F11 lands
        // here.
        s.emplace_back(k.ctrl && !k.alt && !k.shift && k.key == vk::kF11, cmd::kCustomWindow);
        // The tool commands come last; each yields ctx::kToolFirst plus the tool's number.
        for (const auto& [command, tool] : kToolKeys)
            s.emplace_back(matches(k, command), ctx::kToolFirst + tool);
        return s;
    }

    const CommandTable& t_;
    const KeyPress& k_;
};

} // namespace

int commandForKey(const CommandTable& table, const KeyPress& press) {
    return KeySteps(table, press).command();
}

bool handleKeyDown(const Dispatcher& d, const KeyPress& press) {
    const int id = commandForKey(d.table, press);
    if (id == 0) return false;
    runCommand(d, id);
    return true;
}

} // namespace vel
