#pragma once
// The one entry through which every opened path is read: folders, ZIP archives and CBCT packages are
// expanded into items, the items are parsed on up to eight threads, and the images are assembled
// into series. What the viewer does with them is its own affair.

#include "dicom/series.h"
#include "dicom/series_assembly.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// What the pipeline asks of the user interface. Every member may be left empty (the command-line tool
// leaves them all empty); all are called on the thread that called loadFiles / openDisc.
struct LoadUi {
    // Shows a status text given by its text-table key ("dlReadingFiles2", "cdReading", "noDicomCd").
    std::function<void(std::string_view key)> setStatus;
    // Switches the busy indicator; while on, its 60 ms timer refreshes the status text from loadProgress()
    // ("dlReadingFiles": finished of total) or, when no load runs, from the disc scan's found counter.
    std::function<void(bool on)> setBusy;
    // Called every 16 parsed items during a load: dispatch pending paint and timer events, then discard
    // pending keyboard and mouse input.
    std::function<void()> pumpEvents;
    // A warning box (topmost, owner the main window, caption "VELDOR") with this UTF-8 text.
    std::function<void(const std::string& text)> warn;
    // An information box (topmost) with a caption and a text given by text-table keys; `suffix` (UTF-8) is
    // appended to the text (two line breaks and the log path).
    std::function<void(std::string_view captionKey, std::string_view textKey, const std::string& suffix)>
        inform;
    // Hides the percentage field of the status bar (disc scan).
    std::function<void()> hidePercent;
    // Repaints the main window.
    std::function<void()> repaint;
};

// Counters of the running load, read by the busy timer from the user-interface thread.
struct LoadProgress {
    std::atomic<uint32_t> total{0};    // items of the running load; 0 when no load runs
    std::atomic<uint32_t> finished{0}; // items parsed so far
    bool running() const { return total.load(std::memory_order_relaxed) > 0; }
};

// The process-wide progress of loadFiles.
LoadProgress& loadProgress();

struct LoadOptions {
    bool recordRecent = true; // false keeps recent.txt untouched (command-line tool, tests)
};

// One item that gave no image, and why.
struct LoadFailure {
    std::string item;   // as logged: the file path, or archive + "::" + entry name
    std::string reason; // a few words: "no pixel data", "pixel data shorter than the frame (…)", …
};

// What one load did.
struct LoadStats {
    uint32_t items = 0;                // items parsed (files and archive entries)
    uint32_t images = 0;               // images handed to series assembly
    uint32_t failed = 0;               // items that gave no image
    uint32_t series = 0;               // series formed from the images (derived series not counted)
    std::vector<LoadFailure> failures; // every failed item, in item order
};

struct LoadResult {
    LoadStats stats;
    SeriesList series; // assembled from the images; empty when none was found
};

// Reads the paths and assembles what it found into series. With no image it logs and warns through
// `ui`. Every log line of the load, "loadFiles: готово — …" included, is written here.
LoadResult loadFiles(const std::vector<std::filesystem::path>& paths, const LoadUi& ui,
                     const LoadOptions& options = {});

} // namespace vel
