#pragma once
// What a feature may ask of the main window: the parent of its dialogs and windows, the viewer it
// shows, loads, the status line and repaints, and the window's own operations that commands run.
// Features see this and nothing else of the window.

#include "load/load_files.h"
#include "ui/dispatcher.h"
#include "ui/export_image.h"
#include "ui/shell.h"
#include "view/dialog_frame.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vel {

struct Viewer;
class Viewport;
class CommandTable;

class FeatureWindow : public Shell {
  public:
    // The parent of the features' dialogs and windows.
    virtual QWidget& widget() = 0;
    virtual Viewer& viewer() = 0;
    virtual Viewport& viewport() = 0;
    virtual Dispatcher dispatcher() = 0;

    // Opens the paths in one load; returns when the images are parsed and shown.
    virtual void loadPaths(const std::vector<std::filesystem::path>& paths) = 0;
    // Runs a load with user input held back, then shows what it found in place of the series list.
    virtual void runLoad(const std::function<std::optional<LoadResult>(const LoadUi&)>& load) = 0;
    virtual LoadUi loadUi() = 0;

    virtual void setStatusMessage(const QString& text) = 0;
    // A feature's text for the busy timer while no load runs; nothing when the status line stays.
    virtual void setIdleBusyText(std::function<std::optional<QString>()> text) = 0;
    // Lays out the chrome and refreshes toolbar state, slider and every painted area.
    virtual void refreshShell() = 0;
    virtual void repaintViewport() = 0;
    // Called after every layout of the window (windows laid over a pane follow it).
    virtual void followLayout(std::function<void()> place) = 0;
    virtual void showDialog(dlg::Kind kind) = 0;

    virtual void openFiles() = 0;
    virtual void openFolder() = 0;
    virtual void openLink() = 0;
    virtual bool toggleFullscreen() = 0;
    virtual void toggleCine() = 0;
    virtual void editWindow() = 0;
    virtual void exportImage(ExportFormat format) = 0;
    virtual void copyView() = 0;
    virtual void print(bool wholeWindow) = 0;
    virtual void copyAll() = 0;
    virtual void setTool(int tool) = 0;
    // Measurements on the active pane.
    virtual void deleteAllMeasurements() = 0;
    virtual bool polygonInProgress() const = 0;
    virtual void finishPolygon() = 0;
    virtual bool cancelMeasurement() = 0;
    virtual void removeLastPolygonPoint() = 0;
    virtual void deleteLastMeasurement() = 0;
};

} // namespace vel
