#pragma once
// What the command dispatcher, the menus and the key handling ask of the viewer. The main window
// implements it on top of UiOps and the viewer's state; tests implement it with a recording fake.

#include "app/menu_items.h"

#include <string>
#include <string_view>

namespace vel {

// The viewer's on/off switches that commands toggle and menus mark.
enum class ViewFlag {
    cornerTexts,        // corner texts shown (Tab, "Аннотации" button)
    anonymised,         // patient name hidden (F2)
    annotations,        // measurements and annotations shown (F12)
    measurementsHidden, // measurements hidden (M)
    crossReference,     // cross-reference lines (X)
    seriesPanel,        // series panel shown
    toolbar,            // toolbar and frame slider shown
    distractionFree,
    fullscreen, // read only: toggled through toggleFullscreen
    sortAscending,
    paneInverted, // read only: the active pane's inversion
};

// What the mask submenu marks.
struct MaskMenuState {
    bool editMode = false, eraserOn = false, floodArmed = false, showContour = false, showBinary = false;
    int brushRadius = 5;
};

// A point on the screen where a menu opens (its top-left corner).
struct ScreenPoint {
    int x = 0, y = 0;
};

class CommandHost {
  public:
    virtual ~CommandHost() = default;

    // The UiOps operations (Part of the start-up table), by the same names.
    virtual int seriesCount() = 0;
    virtual int frameCount(int series) = 0;
    virtual int activeSeries() = 0;
    virtual bool hasActiveSeries() = 0;
    virtual void openFiles() = 0;
    virtual void openFolder() = 0;
    virtual void openDisc() = 0;
    virtual void openLink() = 0;
    virtual void openPacs() = 0;
    virtual void showTags() = 0;
    virtual int recentCount() = 0;
    virtual std::string recentLabel(int index) = 0;
    virtual void openRecent(int index) = 0;
    virtual void showHelp() = 0;
    virtual void showAbout() = 0;
    virtual void openMpr() = 0;
    virtual void open3d() = 0;
    virtual void mprGrid() = 0;
    virtual bool toggleFullscreen() = 0;
    virtual int activePreset() = 0;
    // format 0 PNG, 1 JPEG; to the clipboard copies the viewport instead.
    virtual void exportImage(int format, bool toClipboard) = 0;
    virtual void toggleCine() = 0;
    virtual bool cineRunning() = 0;
    virtual void stepFrame(int delta) = 0;
    virtual void setFrame(int index) = 0;
    virtual void stepSeries(int delta) = 0;
    virtual void setWindow(float center, float width) = 0;
    virtual void imageOp(int op) = 0;
    virtual void setZoom(int percentOrCode) = 0;
    virtual void quit() = 0;
    virtual void autoWindow() = 0;
    virtual void print(bool wholeWindow) = 0;
    virtual void copyAll() = 0;
    virtual void newWindow(int mode) = 0;
    virtual void editWindow() = 0;
    virtual bool resortSeries() = 0;
    virtual void showReformat(int plane) = 0;

    // The viewer's state beyond UiOps.
    virtual bool viewFlag(ViewFlag flag) = 0;
    virtual void setViewFlag(ViewFlag flag, bool on) = 0;
    virtual int layout() = 0;
    virtual void setLayout(int layout) = 0;
    virtual unsigned syncFlags() = 0; // bits: 1 position, 2 zoom, 4 window
    virtual void setSyncFlags(unsigned flags) = 0;
    virtual int tool() = 0;
    // Also cancels a measurement in progress.
    virtual void setTool(int tool) = 0;
    virtual int sortMode() = 0; // 0 instance number, 1 position, 2 acquisition time, 3 file name
    virtual void setSortMode(int mode) = 0;
    virtual void closeActivePane() = 0;
    virtual void closeAllPanes() = 0;

    // Measurements.
    virtual void deleteAllMeasurements() = 0;
    virtual bool polygonInProgress() = 0;
    virtual void finishPolygon() = 0;
    // Cancels the measurement in progress; false when there was none.
    virtual bool cancelMeasurement() = 0;
    // Removes the last point of the polygon in progress (cancelling it at one point left).
    virtual void removeLastPolygonPoint() = 0;
    // Deletes the most recently added measurement on the image the active pane shows.
    virtual void deleteLastMeasurement() = 0;

    // Derived series and curves of the context menu: 260 DSA, 261 fusion, 262 time-intensity curve.
    virtual void openDerived(int item) = 0;

    // The segmentation mask. maskExists: a mask volume exists (key B only toggles editing then).
    virtual bool maskExists() = 0;
    virtual MaskMenuState maskMenuState() = 0;
    virtual void setMaskEditing(bool on) = 0; // off also disarms the flood fill
    // An item of the mask submenu (286…301).
    virtual void runMaskItem(int item) = 0;

    // Output.
    virtual void setStatus(std::string_view text) = 0;
    virtual void showWarning(std::string_view title, std::string_view text) = 0;
    // Shows the menu with its top-left corner at the point; the chosen identifier, 0 when dismissed.
    virtual int popupMenu(const Menu& menu, ScreenPoint at) = 0;
    // The bottom-left corner of a toolbar button, where its menu opens.
    virtual ScreenPoint buttonMenuPoint(int buttonId) = 0;
    // After a command: toolbar state, frame slider and main window.
    virtual void refresh() = 0;
    // After a language change: the main window and the viewport.
    virtual void repaintAll() = 0;
};

} // namespace vel
