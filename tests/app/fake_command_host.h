/*
 * Stands in for the real window behind the command interface, so commands, menus and keys can run
 * with no window at all. Queries answer from public fields that a test sets beforehand, such as
 * the series count, frame count, tool, layout, sync mask and view flags. Setters write those same
 * fields, so a later query sees the change. Actions append a text line to `calls`, while status
 * text, shown menus and refreshes are kept apart in their own fields. `popupMenu` plays back a
 * queue of planned choices, so a test can walk a menu without clicking.
 */
#pragma once
// A CommandHost that keeps the viewer's switches in plain fields and records every operation as
// text ("imageOp 2", "setTool 4"), so tests can tell what a command, menu or key did.

#include "app/command_host.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

class FakeCommandHost : public vel::CommandHost {
  public:
    // Filled in call order; repeats are kept, so the same action run twice shows up twice.
    std::vector<std::string> calls;
    std::string status;
    // Flags not listed here, fullscreen among them, read as off, because `viewFlag` treats a
    // missing key as false.
    std::map<vel::ViewFlag, bool> flags{
        {vel::ViewFlag::cornerTexts, true}, {vel::ViewFlag::anonymised, true},
        {vel::ViewFlag::annotations, true}, {vel::ViewFlag::seriesPanel, true},
        {vel::ViewFlag::toolbar, true},     {vel::ViewFlag::sortAscending, true}};
    // By default there are two series of twenty frames each, no preset is active (-1) and there
    // are no recent entries.
    int layoutIndex = 0, currentTool = 0, sort = 0, preset = -1, series = 2, frames = 20, recent = 0;
    unsigned sync = 7;
    bool cine = false, polygon = false, measuring = false, mask = false;
    vel::MaskMenuState maskState;
    // Identifiers the next menus return, in order; 0 (dismissed) when empty.
    std::deque<int> menuChoices;
    std::vector<vel::Menu> shownMenus;

    void record(std::string s) { calls.push_back(std::move(s)); }
    // Needs an exact match against any recorded line, so "setTool 4" does not match "setTool 40".
    bool called(const std::string& s) const {
        for (const auto& c : calls)
            if (c == s) return true;
        return false;
    }

    int seriesCount() override { return series; }
    // Every series in range reports the same `frames`; an index outside 0..series-1 has none.
    int frameCount(int s) override { return s >= 0 && s < series ? frames : 0; }
    // The first series counts as active whenever any series exists; with none, this returns -1.
    int activeSeries() override { return series > 0 ? 0 : -1; }
    bool hasActiveSeries() override { return series > 0; }
    void openFiles() override { record("openFiles"); }
    void openFolder() override { record("openFolder"); }
    void openDisc() override { record("openDisc"); }
    void openLink() override { record("openLink"); }
    void openPacs() override { record("openPacs"); }
    void showTags() override { record("showTags"); }
    int recentCount() override { return recent; }
    std::string recentLabel(int i) override { return "recent " + std::to_string(i); }
    void openRecent(int i) override { record("openRecent " + std::to_string(i)); }
    void showHelp() override { record("showHelp"); }
    void showAbout() override { record("showAbout"); }
    void openMpr() override { record("openMpr"); }
    void open3d() override { record("open3d"); }
    void mprGrid() override { record("mprGrid"); }
    // `operator[]` inserts false on first use, so the first toggle returns true.
    bool toggleFullscreen() override {
        flags[vel::ViewFlag::fullscreen] = !flags[vel::ViewFlag::fullscreen];
        record("toggleFullscreen");
        return flags[vel::ViewFlag::fullscreen];
    }
    int activePreset() override { return preset; }
    void exportImage(int format, bool clip) override {
        record("exportImage " + std::to_string(format) + (clip ? " clipboard" : " file"));
    }
    void toggleCine() override {
        cine = !cine;
        record("toggleCine");
    }
    bool cineRunning() override { return cine; }
    void stepFrame(int d) override { record("stepFrame " + std::to_string(d)); }
    void setFrame(int i) override { record("setFrame " + std::to_string(i)); }
    void stepSeries(int d) override { record("stepSeries " + std::to_string(d)); }
    // The centre and width are cut to whole numbers before recording, so (40.7, 400.2) is recorded
    // as "setWindow 40 400".
    void setWindow(float c, float w) override {
        record("setWindow " + std::to_string(int(c)) + " " + std::to_string(int(w)));
    }
    void imageOp(int op) override { record("imageOp " + std::to_string(op)); }
    void setZoom(int z) override { record("setZoom " + std::to_string(z)); }
    void quit() override { record("quit"); }
    void autoWindow() override { record("autoWindow"); }
    void print(bool whole) override { record(whole ? "print window" : "print view"); }
    void copyAll() override { record("copyAll"); }
    void newWindow(int mode) override { record("newWindow " + std::to_string(mode)); }
    void editWindow() override { record("editWindow"); }
    // Reports a change only when there are at least two series to reorder.
    bool resortSeries() override {
        record("resortSeries");
        return series >= 2;
    }
    void showReformat(int plane) override { record("showReformat " + std::to_string(plane)); }

    // Uses `find` so that a read never inserts a key into `flags`.
    bool viewFlag(vel::ViewFlag f) override {
        const auto it = flags.find(f);
        return it != flags.end() && it->second;
    }
    void setViewFlag(vel::ViewFlag f, bool on) override { flags[f] = on; }
    int layout() override { return layoutIndex; }
    void setLayout(int l) override { layoutIndex = l; }
    unsigned syncFlags() override { return sync; }
    void setSyncFlags(unsigned f) override { sync = f; }
    int tool() override { return currentTool; }
    // Choosing a tool drops any measurement under way, which a later `cancelMeasurement` then sees
    // as nothing to cancel.
    void setTool(int t) override {
        currentTool = t;
        measuring = false;
    }
    int sortMode() override { return sort; }
    void setSortMode(int m) override { sort = m; }
    void closeActivePane() override { record("closeActivePane"); }
    void closeAllPanes() override { record("closeAllPanes"); }
    void deleteAllMeasurements() override { record("deleteAllMeasurements"); }
    bool polygonInProgress() override { return polygon; }
    void finishPolygon() override {
        polygon = false;
        record("finishPolygon");
    }
    // Records only when a measurement was really under way, and returns whether one was, so
    // callers can tell a real cancel from a no-op.
    bool cancelMeasurement() override {
        const bool was = measuring;
        measuring = false;
        if (was) record("cancelMeasurement");
        return was;
    }
    void removeLastPolygonPoint() override { record("removeLastPolygonPoint"); }
    void deleteLastMeasurement() override { record("deleteLastMeasurement"); }
    void openDerived(int item) override { record("openDerived " + std::to_string(item)); }
    bool maskExists() override { return mask; }
    vel::MaskMenuState maskMenuState() override { return maskState; }
    // Writes into `maskState`, so the next `maskMenuState` reflects the edit mode.
    void setMaskEditing(bool on) override { maskState.editMode = on; }
    void runMaskItem(int item) override { record("runMaskItem " + std::to_string(item)); }
    void setStatus(std::string_view text) override { status = text; }
    void showWarning(std::string_view title, std::string_view text) override {
        record("warning " + std::string(title) + ": " + std::string(text));
    }
    // Records a copy of each menu shown, then hands back the front of `menuChoices`; an empty
    // queue returns 0, which is taken as dismissing the menu.
    int popupMenu(const vel::Menu& menu, vel::ScreenPoint) override {
        shownMenus.push_back(menu);
        if (menuChoices.empty()) return 0;
        const int id = menuChoices.front();
        menuChoices.pop_front();
        return id;
    }
    // A fixed point, so any menu opened from a button appears at the same place.
    vel::ScreenPoint buttonMenuPoint(int) override { return {10, 40}; }
    // Counted rather than recorded, so refreshes never crowd `calls`.
    void refresh() override { ++refreshes; }
    void repaintAll() override { record("repaintAll"); }

    int refreshes = 0;
};

} // namespace testing_support
