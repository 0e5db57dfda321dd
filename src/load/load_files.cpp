/*
 * Runs one load from start to finish. It records the paths as a recent entry when asked, expands
 * them into items, and parses the items while publishing progress through the process-wide
 * counters. Every parsed image is then moved into series assembly. The ui callbacks are optional
 * and are invoked through call, which skips empty ones.
 */
#include "load/load_files.h"

#include "load/expand_input.h"
#include "load/log.h"
#include "load/parse_items.h"
#include "load/recent.h"
#include "load/text_table.h"

namespace vel {

namespace {

// Only the first eight inputs and the first thirty failing items are named in the log.
constexpr size_t kLoggedInputs = 8;
constexpr size_t kLoggedFailures = 30;

template <typename F, typename... A> void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

void logInputs(const std::vector<std::filesystem::path>& paths) {
    for (size_t i = 0; i < paths.size() && i < kLoggedInputs; ++i)
        logf("loadFiles: вход[%u] %s", unsigned(i), pathText(paths[i]).c_str());
    if (paths.size() > kLoggedInputs) logf("loadFiles: … всего входов %u", unsigned(paths.size()));
}

void logOutcome(const std::vector<LoadItem>& items, const ParsedItems& parsed, uint32_t images,
                uint32_t failed) {
    if (failed == 0) {
        logf("loadFiles: читается %u/%u", images, unsigned(items.size()));
        return;
    }
    logf("loadFiles: НЕ читается %u из %u, примеры:", failed, unsigned(items.size()));
    size_t logged = 0;
    for (size_t i = 0; i < items.size() && logged < kLoggedFailures; ++i)
        if (parsed.failed[i]) {
            logf("loadFiles:   ✕ %s", items[i].name.c_str());
            ++logged;
        }
}

} // namespace

// A function-local static, so the busy timer and loadFiles share one set of counters.
LoadProgress& loadProgress() {
    static LoadProgress progress;
    return progress;
}

LoadResult loadFiles(const std::vector<std::filesystem::path>& paths, const LoadUi& ui,
                     const LoadOptions& options) {
    if (options.recordRecent)
        if (const std::filesystem::path entry = recentEntryFor(paths); !entry.empty()) addRecent(entry);
    logInputs(paths);

    ExpandedInput expanded;
    for (const auto& p : paths) expandInput(p, expanded);
    const std::vector<LoadItem>& items = expanded.items;
    logf("loadFiles: элементов к разбору %u", unsigned(items.size()));

    LoadProgress& progress = loadProgress();
    // total is set before the busy indicator turns on and reset to 0 after it, so the timer sees a
    // running load only during the parse.
    progress.finished = 0;
    progress.total = uint32_t(items.size());
    call(ui.setStatus, "dlReadingFiles2");
    call(ui.setBusy, true);
    ParsedItems parsed = parseItems(items, progress.finished, ui.pumpEvents);
    // The expanded buffers are released once parsing is done; items is still used below for names.
    expanded.buffers.clear();
    progress.total = 0;
    call(ui.setBusy, false);

    LoadResult result;
    LoadStats& stats = result.stats;
    stats.items = uint32_t(items.size());
    std::vector<DicomImage> images;
    for (size_t i = 0; i < items.size(); ++i) {
        // Adding the bool counts one per failed item, and each item's images are moved rather than
        // copied.
        stats.failed += parsed.failed[i];
        if (parsed.failed[i]) stats.failures.push_back({items[i].name, parsed.reasons[i]});
        for (DicomImage& image : parsed.images[i]) images.push_back(std::move(image));
    }
    stats.images = uint32_t(images.size());
    logOutcome(items, parsed, stats.images, stats.failed);

    // With no image, the warning names the log file, series stays empty, and stats are still
    // filled.
    if (images.empty()) {
        logf("loadFiles: читаемых 0 — «Не найдено ни одного читаемого DICOM-файла»");
        call(ui.warn, std::string(lookupText("noReadableDicom")) + ".\n\n" + pathText(logPath()));
        return result;
    }
    result.series = assembleSeries(std::move(images), lookupText("seriesNumbered"));
    stats.series = uint32_t(result.series.size());
    logf("loadFiles: готово — %u снимков, %u серий", unsigned(stats.images), unsigned(stats.series));
    return result;
}

} // namespace vel
