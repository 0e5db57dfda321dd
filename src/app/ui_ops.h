/*
 * A table of std::function callbacks through which the shell's panel, toolbar, status bar and
 * self-test reach the viewer without depending on MainWindow itself. makeUiOps builds one table
 * bound to a given main window, and callers then invoke members by name: queries such as
 * seriesCount or currentFrame return values, while commands such as openFiles or stepFrame act on
 * the window. The trailing numbers on the members are their order of declaration, 0 through 50.
 * Inserting or reordering members shifts those numbers, so they have to be kept in step.
 */
#pragma once
// The 51 user-interface callbacks through which the shell's panel, toolbar, status bar and the
// self-test read and change the viewer. Series and frame numbers are 0-based. Texts are UTF-8.

#include <QImage>

#include <functional>
#include <string>

namespace vel {

// A forward declaration is enough here because makeUiOps only takes a reference.
class MainWindow;

// Every member is a std::function, and each one is called through the table rather than through
// MainWindow directly. Invoking a member that holds no target throws std::bad_function_call. A
// caller that cannot rely on a slot being filled therefore has to test it before calling it.
struct UiOps {
    std::function<int()> seriesCount;                                          // 0
    std::function<int(int series)> frameCount;                                 // 1
    // The result is a raw pointer. The shown code does not say who owns the image or how long it
    // stays valid.
    std::function<const QImage*(int series)> seriesThumbnail;                  // 2
    std::function<std::string(int series)> seriesLabel;                        // 3
    // The two results are written into the caller's strings instead of being returned.
    std::function<void(std::string& name, std::string& subline)> patientLabel; // 4
    std::function<std::string()> studyLabel;                                   // 5
    std::function<void()> openFiles;                                           // 6
    std::function<void()> openFolder;                                          // 7
    std::function<void()> openDisc;                                            // 8
    std::function<void()> openLink;                                            // 9
    std::function<void()> openPacs;                                            // 10
    std::function<void()> showTags;                                            // 11
    std::function<int()> recentCount;                                          // 12
    // The index counts from 0 up to recentCount() minus one, the same indexing that openRecent
    // takes.
    std::function<std::string(int index)> recentLabel;                         // 13
    std::function<void(int index)> openRecent;                                 // 14
    std::function<void()> showHelp;                                            // 15
    // The index counts from 0 up to recentCount() minus one, the same indexing that recentLabel
    // takes.
    std::function<void()> showAbout;                                           // 16
    std::function<void()> openMpr;                                             // 17
    std::function<void()> openMprAgain;                                        // 18, the same operation
    std::function<void()> open3d;                                              // 19
    std::function<void()> mprGrid;                                             // 20
    std::function<void()> stlExport;                                           // 21
    std::function<bool()> toggleFullscreen;                                    // 22
    std::function<void(int group, int x, int y)> toolMenu;                     // 23
    std::function<void(int buttonId, int x, int y)> mainMenu;                  // 24
    std::function<int()> activePreset;                                         // 25
    std::function<void(int format, bool toClipboard)> exportImage;             // 26
    std::function<void()> toggleCine;                                          // 27
    std::function<bool()> cineRunning;                                         // 28
    std::function<int()> currentFrame;                                         // 29
    std::function<int()> activeSeries;                                         // 30
    // The argument is a signed step relative to the current frame, whereas setFrame takes an
    // absolute 0-based frame number.
    std::function<void(int delta)> stepFrame;                                  // 31
    std::function<void(int index)> setFrame;                                   // 32
    std::function<void(int pane)> resetPaneView;                               // 33
    std::function<void(int delta)> stepSeries;                                 // 34
    // The window is given as a center and a width in floating point.
    std::function<void(float center, float width)> setWindow;                  // 35
    std::function<void(int op)> imageOp;                                       // 36
    std::function<void(int percentOrCode)> setZoom;                            // 37
    std::function<void()> unused38;                                            // 38, always empty
    std::function<bool()> hasActiveSeries;                                     // 39
    std::function<void()> quit;                                                // 40
    std::function<void(int index)> setLanguage;                                // 41
    std::function<int()> language;                                             // 42
    std::function<std::string()> frameLabel;                                   // 43
    std::function<void()> autoWindow;                                          // 44
    std::function<void(bool wholeWindow)> print;                               // 45
    std::function<void()> copyAll;                                             // 46
    std::function<void(int mode)> newWindow;                                   // 47
    std::function<void()> editWindow;                                          // 48
    std::function<bool()> resortSeries;                                        // 49
    std::function<void(int plane)> showReformat;                               // 50
};

// The table filled with the main window's operations.
UiOps makeUiOps(MainWindow& w);

} // namespace vel
