// Open CD-ROM and the CD/DVD button: the scan of removable, fixed and optical volumes for a study
// on its own thread, the status line counting what it finds, and the load of what it found.

#include "app/features/disc.h"

#include "app/features/feature_window.h"
#include "app/features/features.h"
#include "load/text_table.h"
#include "ui/command_rows.h"

#include <cstdio>

namespace vel {

namespace {

struct DiscFeature {
    DiscScan scan;
    int64_t shown = -1; // the files-found count the status line shows; -1 none yet
};

// On the user-interface thread: the scan's result is loaded, or why not is told.
void acceptOnUiThread(FeatureWindow& w, std::vector<std::filesystem::path> paths) {
    if (loadProgress().running()) {
        acceptScanResult(std::move(paths), w.loadUi()); // dropped, with its log line
        return;
    }
    w.runLoad([&paths](const LoadUi& ui) { return acceptScanResult(std::move(paths), ui); });
}

void openDisc(FeatureWindow& w, DiscFeature& disc) {
    if (!disc.scan.running()) disc.shown = -1;
    disc.scan.openDisc(discVolumeLister()(), w.loadUi(), [&w](std::vector<std::filesystem::path> paths) {
        QMetaObject::invokeMethod(
            &w.widget(), [&w, paths = std::move(paths)]() mutable { acceptOnUiThread(w, std::move(paths)); },
            Qt::QueuedConnection);
    });
}

// The busy timer's text while the scan runs: rewritten only when the count changed.
std::optional<QString> scanStatus(DiscFeature& disc) {
    if (!disc.scan.running()) return std::nullopt;
    const int64_t found = disc.scan.found();
    if (found == disc.shown) return std::nullopt;
    disc.shown = found;
    if (found == 0) return QString::fromUtf8(lookupText("cdReading"));
    char text[200];
    std::snprintf(text, sizeof text, lookupText("cdReadingCount"), long(found));
    return QString::fromUtf8(text);
}

} // namespace

VolumeLister& discVolumeLister() {
    static VolumeLister lister = listMountedVolumes;
    return lister;
}

void registerDiscFeature(FeatureContext& ctx) {
    DiscFeature& disc = ctx.featureState<DiscFeature>();
    FeatureWindow& w = ctx.window;
    ctx.commands.add(row(cmd::kDisc, {}, [&w, &disc] { openDisc(w, disc); }));
    ctx.commands.add(row(cmd::kOpenCd, "openCd", [&w, &disc] { openDisc(w, disc); }));
    w.setIdleBusyText([&disc] { return scanStatus(disc); });
}

} // namespace vel
