/*
 * Builds the UiOps table of callbacks that the shell's widgets call. Each entry captures the
 * MainWindow or its Viewer by reference, so both must outlive the returned table. Most entries
 * forward straight to one method. A few add a step: repainting after a language change, refreshing
 * the shell after a pane reset, and clamping the current frame to 0.
 */
#include "app/ui_ops.h"

#include "app/main_window.h"
#include "app/menus.h"
#include "app/settings.h"
#include "load/text_table.h"

namespace vel {

UiOps makeUiOps(MainWindow& w) {
    UiOps o;
    // The Viewer reference is captured directly by the series, label and frame entries.
    Viewer& v = w.viewer();
    o.seriesCount = [&w] { return w.seriesCount(); };
    o.frameCount = [&w](int s) { return w.frameCount(s); };
    o.seriesThumbnail = [&v](int s) { return vel::seriesThumbnail(v, s); };
    o.seriesLabel = [&v](int s) { return vel::seriesLabel(v, s); };
    o.patientLabel = [&v](std::string& name, std::string& sub) { vel::patientLabel(v, name, sub); };
    o.studyLabel = [&v] { return vel::studyLabel(v); };
    o.openFiles = [&w] { w.openFiles(); };
    o.openFolder = [&w] { w.openFolder(); };
    o.openDisc = [&w] { w.openDisc(); };
    o.openLink = [&w] { w.openLink(); };
    o.openPacs = [&w] { w.openPacs(); };
    o.showTags = [&w] { w.showTags(); };
    o.recentCount = [&w] { return w.recentCount(); };
    o.recentLabel = [&w](int i) { return w.recentLabel(i); };
    o.openRecent = [&w](int i) { w.openRecent(i); };
    o.showHelp = [&w] { w.showHelp(); };
    o.showAbout = [&w] { w.showAbout(); };
    o.openMpr = [&w] { w.openMpr(); };
    // A copy of the same function, so opening MPR again does exactly what the first open does.
    o.openMprAgain = o.openMpr;
    o.open3d = [&w] { w.open3d(); };
    o.mprGrid = [&w] { w.mprGrid(); };
    // STL export is an entry that does nothing.
    o.stlExport = [] {};
    o.toggleFullscreen = [&w] { return w.toggleFullscreen(); };
    o.toolMenu = [&w](int group, int x, int y) { showToolMenu(w, group, ScreenPoint{x, y}); };
    o.mainMenu = [&w](int id, int x, int y) { showMenu(w, id, ScreenPoint{x, y}); };
    o.activePreset = [&w] { return w.activePreset(); };
    o.exportImage = [&w](int format, bool clip) { w.exportImage(format, clip); };
    o.toggleCine = [&w] { w.toggleCine(); };
    o.cineRunning = [&w] { return w.cineRunning(); };
    // A negative effective frame, such as when no frame is shown, is reported as 0.
    o.currentFrame = [&v] { return std::max(0, effectiveFrame(v.view, v.series, v.view.activePane)); };
    o.activeSeries = [&w] { return w.activeSeries(); };
    o.stepFrame = [&w](int d) { w.stepFrame(d); };
    o.setFrame = [&w](int i) { w.setFrame(i); };
    // resetPaneView changes only the view state; refreshShell then makes the shell show it.
    o.resetPaneView = [&w, &v](int pane) {
        vel::resetPaneView(v.view, pane);
        w.refreshShell();
    };
    o.stepSeries = [&w](int d) { w.stepSeries(d); };
    o.setWindow = [&w](float c, float wd) { w.setWindow(c, wd); };
    o.imageOp = [&w](int op) { w.imageOp(op); };
    o.setZoom = [&w](int z) { w.setZoom(z); };
    o.hasActiveSeries = [&w] { return w.hasActiveSeries(); };
    o.quit = [&w] { w.quit(); };
    // The repaint runs even when setLanguage rejects the index.
    o.setLanguage = [&w](int i) {
        vel::setLanguage(i);
        w.repaintAll();
    };
    // Reads the global language, so it needs no capture.
    o.language = [] { return vel::language(); };
    o.frameLabel = [&v] { return vel::frameLabel(v); };
    o.autoWindow = [&w] { w.autoWindow(); };
    o.print = [&w](bool whole) { w.print(whole); };
    o.copyAll = [&w] { w.copyAll(); };
    o.newWindow = [&w](int mode) { w.newWindow(mode); };
    o.editWindow = [&w] { w.editWindow(); };
    o.resortSeries = [&w] { return w.resortSeries(); };
    o.showReformat = [&w](int plane) { w.showReformat(plane); };
    return o;
}

} // namespace vel
